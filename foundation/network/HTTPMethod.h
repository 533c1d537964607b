#pragma once

#include <optional>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace foundation::network {

// The method of a request. The raw value is the name in capitals; only those nine exact
// texts make a method ("get" does not).
enum class HTTPMethod { CONNECT, DELETE, GET, HEAD, OPTIONS, PATCH, POST, PUT, TRACE };

constexpr auto rawValues(HTTPMethod)
{
    return rawValueTable<HTTPMethod>({
        {HTTPMethod::CONNECT, "CONNECT"},
        {HTTPMethod::DELETE, "DELETE"},
        {HTTPMethod::GET, "GET"},
        {HTTPMethod::HEAD, "HEAD"},
        {HTTPMethod::OPTIONS, "OPTIONS"},
        {HTTPMethod::PATCH, "PATCH"},
        {HTTPMethod::POST, "POST"},
        {HTTPMethod::PUT, "PUT"},
        {HTTPMethod::TRACE, "TRACE"},
    });
}

inline std::string_view methodName(HTTPMethod method)
{
    return rawValue(method);
}
inline std::optional<HTTPMethod> httpMethod(std::string_view name)
{
    return fromRawValue<HTTPMethod>(name);
}

} // namespace foundation::network
