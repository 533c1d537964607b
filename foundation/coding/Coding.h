#pragma once

// The coding mechanism: include this in the .cpp files that define coding tables or read and
// write records. docs/JSON-RECORDS.md shows how a record declares its table.

#include <cstddef>
#include <string>
#include <string_view>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/value.hpp>

#include "foundation/coding/Codable.h"
#include "foundation/coding/Coder.h"
#include "foundation/coding/Decoder.h"
#include "foundation/coding/Encoder.h"
#include "foundation/coding/RecordCoding.h"
#include "foundation/core/Result.h"

namespace foundation::coding {

namespace detail {
// Parses text into a value living in `storage`; false with a data-corrupted error when it is not JSON.
bool parse(std::string_view text, boost::json::value& out, Decoder& decoder);
bool writeText(const boost::json::value& value, std::string& out, Encoder& encoder);

template <typename F> bool withParsed(std::string_view text, Decoder& decoder, F&& read);
} // namespace detail

// Reads a T from a JSON value.
template <Codable T> Result<T, CodingError> decodeValue(const boost::json::value& json, DecodeOptions options = {})
{
    Decoder decoder(options);
    T value{};
    if (!Coder<T>::decode(json, value, decoder))
        return Result<T, CodingError>::failure(decoder.takeError());
    return Result<T, CodingError>::success(std::move(value));
}

// Reads a T from JSON text.
template <Codable T> Result<T, CodingError> decode(std::string_view text, DecodeOptions options = {})
{
    Decoder decoder(options);
    T value{};
    if (!detail::withParsed(
            text, decoder, [&](const boost::json::value& json) { return Coder<T>::decode(json, value, decoder); }))
        return Result<T, CodingError>::failure(decoder.takeError());
    return Result<T, CodingError>::success(std::move(value));
}

// Reads JSON text into an existing value (for types that cannot be moved, or to reuse one).
template <Codable T> Result<bool, CodingError> decodeInto(std::string_view text, T& value, DecodeOptions options = {})
{
    Decoder decoder(options);
    if (!detail::withParsed(
            text, decoder, [&](const boost::json::value& json) { return Coder<T>::decode(json, value, decoder); }))
        return Result<bool, CodingError>::failure(decoder.takeError());
    return Result<bool, CodingError>::success(true);
}

// Writes a T as a JSON value (in `storage`, the default memory when none is given).
template <Codable T>
Result<boost::json::value, CodingError> encodeValue(
    const T& value, EncodeOptions options = {}, boost::json::storage_ptr storage = {})
{
    Encoder encoder(options, storage);
    boost::json::value out(storage);
    if (!Coder<T>::encode(value, out, encoder))
        return Result<boost::json::value, CodingError>::failure(encoder.takeError());
    return Result<boost::json::value, CodingError>::success(std::move(out));
}

// Writes a T as JSON text (compact unless the options ask for pretty printing or sorted keys).
template <Codable T> Result<std::string, CodingError> encode(const T& value, EncodeOptions options = {});

// ---- implementation

namespace detail {
// Parsed values live only while they are read: an arena makes them cheap to make and free.
class ParseArena {
public:
    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;
    boost::json::storage_ptr storage() { return boost::json::storage_ptr(&resource_); }

private:
    alignas(std::max_align_t) unsigned char buffer_[4096];
    boost::json::monotonic_resource resource_{buffer_, sizeof buffer_};
};

template <typename F> bool withParsed(std::string_view text, Decoder& decoder, F&& read)
{
    ParseArena arena;
    boost::json::value json(arena.storage());
    if (!parse(text, json, decoder))
        return false;
    return read(static_cast<const boost::json::value&>(json));
}
} // namespace detail

template <Codable T> Result<std::string, CodingError> encode(const T& value, EncodeOptions options)
{
    detail::ParseArena arena;
    Encoder encoder(options, arena.storage());
    boost::json::value out(arena.storage());
    std::string text;
    if (!Coder<T>::encode(value, out, encoder) || !detail::writeText(out, text, encoder))
        return Result<std::string, CodingError>::failure(encoder.takeError());
    return Result<std::string, CodingError>::success(std::move(text));
}

} // namespace foundation::coding
