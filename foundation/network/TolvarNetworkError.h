#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/AnyError.h"
#include "foundation/network/Response.h"

namespace foundation::network {

// The one error of the HTTP client. The case's position is its error code.
class TolvarNetworkError {
public:
    enum class Kind {
        jsonMapping, // carries the response
        jsonSerializationNoDataAtKeyPath, // carries the key path
        objectMapping, // carries the decoding error and the response
        parameterEncoding, // carries an error
        requestMapping, // carries a text
        statusCode, // carries the response
        unknown, // carries an error
        encodingFailed,
        encodingDestinationConflict,
        invalidDataWithSuccessfulStatusCode,
        invalidResponse,
        missingURL,
        parametersNil,
        pinningFailed,
        policyValidationFailed,
        requestCancelled,
        responseFailed,
        tokenRefreshFailed,
    };

    static TolvarNetworkError jsonMapping(Response response) { return {Kind::jsonMapping, std::move(response)}; }
    static TolvarNetworkError jsonSerializationNoDataAtKeyPath(std::string keyPath)
    {
        return {Kind::jsonSerializationNoDataAtKeyPath, std::move(keyPath)};
    }
    static TolvarNetworkError objectMapping(AnyError error, Response response)
    {
        return {Kind::objectMapping, std::move(error), std::move(response)};
    }
    static TolvarNetworkError parameterEncoding(AnyError error) { return {Kind::parameterEncoding, std::move(error)}; }
    static TolvarNetworkError requestMapping(std::string text) { return {Kind::requestMapping, std::move(text)}; }
    static TolvarNetworkError statusCode(Response response) { return {Kind::statusCode, std::move(response)}; }
    static TolvarNetworkError unknown(AnyError error) { return {Kind::unknown, std::move(error)}; }
    // The cases without payload.
    static TolvarNetworkError make(Kind kind);
    static TolvarNetworkError encodingFailed() { return make(Kind::encodingFailed); }
    static TolvarNetworkError encodingDestinationConflict() { return make(Kind::encodingDestinationConflict); }
    static TolvarNetworkError invalidDataWithSuccessfulStatusCode()
    {
        return make(Kind::invalidDataWithSuccessfulStatusCode);
    }
    static TolvarNetworkError invalidResponse() { return make(Kind::invalidResponse); }
    static TolvarNetworkError missingURL() { return make(Kind::missingURL); }
    static TolvarNetworkError parametersNil() { return make(Kind::parametersNil); }
    static TolvarNetworkError pinningFailed() { return make(Kind::pinningFailed); }
    static TolvarNetworkError policyValidationFailed() { return make(Kind::policyValidationFailed); }
    static TolvarNetworkError requestCancelled() { return make(Kind::requestCancelled); }
    static TolvarNetworkError responseFailed() { return make(Kind::responseFailed); }
    static TolvarNetworkError tokenRefreshFailed() { return make(Kind::tokenRefreshFailed); }

    Kind kind() const { return kind_; }
    static constexpr std::string_view errorDomain() { return "TolvarNetwork.TolvarNetworkError"; }
    int errorCode() const { return static_cast<int>(kind_); }

    // "Failed to map data to json", ...; an unknown error describes itself with its error's
    // description, parameterEncoding with "nil".
    std::string errorDescription() const;
    std::string description() const { return errorDescription(); }

    // The response of jsonMapping, statusCode and objectMapping.
    const std::optional<Response>& response() const { return response_; }
    // The error of objectMapping, parameterEncoding and unknown.
    const std::optional<AnyError>& underlyingError() const { return underlyingError_; }
    // The key path of jsonSerializationNoDataAtKeyPath, the text of requestMapping.
    const std::optional<std::string>& text() const { return text_; }

    // The error's user information as the platform bridges it.
    struct UserInfo {
        std::string localizedDescription;
        std::optional<AnyError> underlyingError;
    };
    UserInfo errorUserInfo() const { return {errorDescription(), underlyingError_}; }

    // Same case: responses compare by status code, errors by description, texts exactly
    // (key paths not at all). Different cases, or cases without payload: equal descriptions.
    bool operator==(const TolvarNetworkError& other) const;

private:
    TolvarNetworkError(Kind kind)
        : kind_(kind)
    {
    }
    TolvarNetworkError(Kind kind, Response response)
        : kind_(kind)
        , response_(std::move(response))
    {
    }
    TolvarNetworkError(Kind kind, AnyError error)
        : kind_(kind)
        , underlyingError_(std::move(error))
    {
    }
    TolvarNetworkError(Kind kind, AnyError error, Response response)
        : kind_(kind)
        , response_(std::move(response))
        , underlyingError_(std::move(error))
    {
    }
    TolvarNetworkError(Kind kind, std::string text)
        : kind_(kind)
        , text_(std::move(text))
    {
    }

    Kind kind_;
    std::optional<Response> response_;
    std::optional<AnyError> underlyingError_;
    std::optional<std::string> text_;
};

} // namespace foundation::network
