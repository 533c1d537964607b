#include "foundation/network/TolvarNetworkError.h"

namespace foundation::network {

TolvarNetworkError TolvarNetworkError::make(Kind kind)
{
    return TolvarNetworkError(kind);
}

std::string TolvarNetworkError::errorDescription() const
{
    switch (kind_) {
    case Kind::jsonMapping:
        return "Failed to map data to json";
    case Kind::jsonSerializationNoDataAtKeyPath:
        return "Data corresponding to the keyPath is null";
    case Kind::objectMapping:
        return "Failed to map data to decodable object";
    case Kind::parameterEncoding:
        return "nil";
    case Kind::requestMapping:
        return "Failed to map request to URLRequest";
    case Kind::statusCode:
        return "Invalid status code";
    case Kind::unknown:
        return underlyingError_ ? underlyingError_->description() : std::string();
    case Kind::encodingFailed:
        return "Encoding failed";
    case Kind::encodingDestinationConflict:
        return "Encoding destination conflict, please avoid encoding data into existing HTTPBody";
    case Kind::invalidDataWithSuccessfulStatusCode:
        return "Successful status code with failed to JSON mapping";
    case Kind::invalidResponse:
        return "Invalid response";
    case Kind::missingURL:
        return "Missing URL";
    case Kind::parametersNil:
        return "Parameters nil";
    case Kind::pinningFailed:
        return "Pinning validation failed";
    case Kind::policyValidationFailed:
        return "Setting policy for server trust failed";
    case Kind::requestCancelled:
        return "Request was cancelled";
    case Kind::responseFailed:
        return "Response from request operation failed";
    case Kind::tokenRefreshFailed:
        return "Could not complete request due to failed token refresh";
    }
    return {};
}

bool TolvarNetworkError::operator==(const TolvarNetworkError& other) const
{
    if (kind_ != other.kind_)
        return errorDescription() == other.errorDescription();
    const auto sameStatus
        = [&] { return response_ && other.response_ && response_->statusCode() == other.response_->statusCode(); };
    const auto sameErrorDescription = [&] {
        return underlyingError_ && other.underlyingError_
            && underlyingError_->description() == other.underlyingError_->description();
    };
    switch (kind_) {
    case Kind::jsonMapping:
    case Kind::statusCode:
        return sameStatus();
    case Kind::objectMapping:
        return sameErrorDescription() && sameStatus();
    case Kind::parameterEncoding:
    case Kind::unknown:
        return sameErrorDescription();
    case Kind::requestMapping:
        return text_ == other.text_;
    default:
        return errorDescription() == other.errorDescription();
    }
}

} // namespace foundation::network
