#pragma once

// Base64url-wrapped compact JSON, the form of a token's header and payload segments. Include
// in .cpp files only (it brings the coding mechanism).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "foundation/coding/Coding.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/crypto/Data.h"
#include "foundation/jwt/Base64URL.h"
#include "foundation/jwt/InvalidToken.h"

namespace foundation {

class CompactJSONEncoder {
public:
    // base64url of the value's compact JSON; the coder's error is passed on.
    template <coding::Codable T> static Result<std::string, coding::CodingError> encodeString(const T& value)
    {
        auto json = coding::encode(value);
        if (json.isFailure())
            return Result<std::string, coding::CodingError>::failure(json.error());
        return Result<std::string, coding::CodingError>::success(base64URLEncoded(bytesOf(json.value())));
    }

    // The (ASCII) bytes of encodeString().
    template <coding::Codable T> static Result<Data, coding::CodingError> encode(const T& value)
    {
        auto text = encodeString(value);
        if (text.isFailure())
            return Result<Data, coding::CodingError>::failure(text.error());
        return Result<Data, coding::CodingError>::success(dataOf(text.value()));
    }

    // base64url of the claims' compact JSON; absent when they hold a number JSON cannot represent.
    static std::optional<std::string> encodePayload(const boost::json::object& claims);
};

class CompactJSONDecoder {
public:
    // Reads a value from base64url text: InvalidToken when the text is not base64url, the
    // coder's CodingError when its bytes are not the value's JSON.
    template <coding::Codable T> static Result<T, AnyError> decode(std::string_view text)
    {
        const auto bytes = base64URLDecoded(text);
        if (!bytes)
            return Result<T, AnyError>::failure(InvalidToken::decodeError("data should be a valid base64 string"));
        auto value = coding::decode<T>(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (value.isFailure())
            return Result<T, AnyError>::failure(value.error());
        return Result<T, AnyError>::success(std::move(value).value());
    }

    // The same from the bytes of the text, which must be ASCII.
    template <coding::Codable T> static Result<T, AnyError> decode(std::span<const std::uint8_t> bytes)
    {
        if (!isASCII(bytes))
            return Result<T, AnyError>::failure(InvalidToken::decodeError("data should contain only ASCII characters"));
        return decode<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // A payload segment: its JSON must be an object.
    static Result<boost::json::object, AnyError> decodePayload(std::string_view text);

private:
    static bool isASCII(std::span<const std::uint8_t> bytes);
};

} // namespace foundation
