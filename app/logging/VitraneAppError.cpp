#include "app/logging/VitraneAppError.h"

namespace vitrane::app {

const platform::PassthroughSubject<VitraneAppError, platform::Never>& VitraneAppErrorPublisher::publisher()
{
    static const platform::PassthroughSubject<VitraneAppError, platform::Never> subject;
    return subject;
}

void VitraneAppErrorPublisher::sendEventError(std::string message)
{
    publisher().send(VitraneAppError{VitraneAppError::Kind::eventError, std::move(message)});
}

void VitraneAppErrorPublisher::sendParsingError(std::string message)
{
    publisher().send(VitraneAppError{VitraneAppError::Kind::parsingError, std::move(message)});
}

} // namespace vitrane::app
