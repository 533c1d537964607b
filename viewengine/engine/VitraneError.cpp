#include "viewengine/engine/VitraneError.h"

namespace vitrane::ui {

std::string VitraneError::description() const
{
    return (kind == Kind::eventError ? "eventError: " : "parsingError: ") + message;
}

platform::PassthroughSubject<VitraneError> VitraneErrorPublisher::subject()
{
    static const platform::PassthroughSubject<VitraneError> errors;
    return errors;
}

void VitraneErrorPublisher::sendEventError(std::string message)
{
    subject().send(VitraneError::eventError(std::move(message)));
}

void VitraneErrorPublisher::sendParsingError(std::string message)
{
    subject().send(VitraneError::parsingError(std::move(message)));
}

} // namespace vitrane::ui
