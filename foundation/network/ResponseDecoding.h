#pragma once

// Decoding a response body with the coding mechanism: include this where Response::map is called.

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "foundation/coding/Coding.h"
#include "foundation/network/Response.h"
#include "foundation/network/TolvarNetworkError.h"

namespace foundation::network {

namespace detail {

// What map decodes: the whole body, or the value found at the key path (a list or an object
// as it is; a bare value inside a {"value": ...} wrapper).
struct MapSource {
    enum class Kind { body, value, wrappedValue };
    Kind kind = Kind::body;
    boost::json::value json;
};
Result<MapSource, TolvarNetworkError> mapSource(
    const Response& response, const std::optional<std::string>& keyPath, bool requiringData);

// A bare value read through the one key "value".
template <typename T> struct DecodableWrapper {
    T value{};
    static const coding::RecordCoding<DecodableWrapper>& coding()
    {
        static const coding::RecordCoding<DecodableWrapper> table(coding::required("value", &DecodableWrapper::value));
        return table;
    }
};

// A decoded value, or objectMapping with the decoding error and the response.
template <typename T, typename Decoded, typename Take>
Result<T, TolvarNetworkError> mapped(const Response& response, Result<Decoded, coding::CodingError> decoded, Take take)
{
    if (decoded.isFailure())
        return Result<T, TolvarNetworkError>::failure(TolvarNetworkError::objectMapping(decoded.error(), response));
    return Result<T, TolvarNetworkError>::success(take(std::move(decoded).value()));
}

} // namespace detail

template <typename T>
Result<T, TolvarNetworkError> Response::map(
    const std::optional<std::string>& keyPath, const coding::DecodeOptions& decoder, bool requiringData) const
{
    using Outcome = Result<T, TolvarNetworkError>;
    auto source = detail::mapSource(*this, keyPath, requiringData);
    if (source.isFailure())
        return Outcome::failure(source.error());
    const auto same = [](T value) { return value; };
    switch (source.value().kind) {
    case detail::MapSource::Kind::value:
        return detail::mapped<T>(*this, coding::decodeValue<T>(source.value().json, decoder), same);
    case detail::MapSource::Kind::wrappedValue:
        return detail::mapped<T>(*this, coding::decodeValue<detail::DecodableWrapper<T>>(source.value().json, decoder),
            [](detail::DecodableWrapper<T> wrapper) { return std::move(wrapper.value); });
    case detail::MapSource::Kind::body:
        break;
    }
    const auto& bytes = data();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.empty() && !requiringData) {
        // An empty answer still decodes as a type that reads from an empty object or list.
        for (std::string_view fallback : {std::string_view("{}"), std::string_view("[{}]")}) {
            if (auto decoded = coding::decode<T>(fallback, decoder); decoded.isSuccess())
                return Outcome::success(std::move(decoded).value());
        }
    }
    return detail::mapped<T>(*this, coding::decode<T>(text, decoder), same);
}

} // namespace foundation::network
