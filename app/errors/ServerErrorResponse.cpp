#include "app/errors/ServerErrorResponse.h"

#include "app/errors/QVAError.h"

namespace vitrane::app {

std::string ServerErrorResponse::displayMessage() const
{
    if (localizationKey) {
        auto translated = localizedString("QVX." + *localizationKey, "");
        if (!translated.empty())
            return translated;
    }
    if (!message.empty())
        return message;
    if (!error.empty())
        return error;
    return "Status Code: " + std::to_string(status);
}

const foundation::coding::RecordCoding<ServerErrorResponse>& ServerErrorResponse::coding()
{
    using namespace foundation::coding;
    using S = ServerErrorResponse;
    static const RecordCoding<S> table(required("status", &S::status), required("message", &S::message),
        required("timestamp", &S::timestamp), required("path", &S::path), required("error", &S::error),
        optional("localizationKey", &S::localizationKey));
    return table;
}

} // namespace vitrane::app
