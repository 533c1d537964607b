#pragma once

// The content model's JSON operations: plain ones and, for view trees and other values whose
// coding recurses per level, ones that run on a large stack (platform/dispatch/LargeStack.h).
// Templates over the coding mechanism: include this in .cpp files.

#include <memory>
#include <string>
#include <string_view>

#include "content/files/PlatformError.h"
#include "foundation/coding/Coding.h"
#include "foundation/core/AnyError.h"
#include "platform/dispatch/LargeStack.h"
#include <boost/json/object.hpp>

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

// The formatting of the content model's files: pretty-printed with sorted keys, ISO 8601 dates.
inline constexpr foundation::coding::EncodeOptions prettySortedFormatting{
    .dates = foundation::coding::DateStrategy::iso8601, .prettyPrinted = true, .sortedKeys = true};

// A value of type T from JSON text, ISO 8601 dates; the decoder's error when it cannot be read.
template <foundation::coding::Codable T>
foundation::Result<T, foundation::coding::CodingError> decodeJSON(std::string_view text)
{
    return foundation::coding::decode<T>(text, {.dates = foundation::coding::DateStrategy::iso8601});
}

// The value's JSON text, pretty-printed with sorted keys unless told otherwise; ISO 8601 dates
// whatever the formatting says.
template <foundation::coding::Codable T>
foundation::Result<std::string, foundation::coding::CodingError> encodeJSON(
    const T& value, foundation::coding::EncodeOptions formatting = prettySortedFormatting)
{
    formatting.dates = foundation::coding::DateStrategy::iso8601;
    return foundation::coding::encode(value, formatting);
}

// decodeJSON on a large stack: in place on the main thread, else on a thread of its own while the
// caller waits. Trees of view nodes are read with decodeViewDataOnLargeStack, which keeps their
// limits.
template <foundation::coding::Codable T>
foundation::Result<T, foundation::coding::CodingError> decodeOnLargeStack(std::string_view text)
{
    return platform::runOnLargeStackReturning([&] { return decodeJSON<T>(text); });
}

// encodeJSON (pretty, sorted keys) on a large stack. The value is read by the other thread while
// the caller waits.
template <foundation::coding::Codable T>
foundation::Result<std::string, foundation::coding::CodingError> encodeOnLargeStack(const T& value)
{
    return platform::runOnLargeStackReturning([&] { return encodeJSON(value); });
}

// A tree of view nodes from JSON text, on a large stack, with the tree's limits
// (ViewData::decodeTree).
foundation::Result<std::shared_ptr<ui::ViewData>, foundation::coding::CodingError> decodeViewDataOnLargeStack(
    std::string_view text);

// The error of a value whose JSON is not an object: -1017 of the URL domain.
PlatformError notADictionaryError();

// The value's JSON as an object (ISO 8601 dates). Fails with the encoder's CodingError, or with
// notADictionaryError() when the JSON is an array or a scalar.
template <foundation::coding::Codable T>
foundation::Result<boost::json::object, foundation::AnyError> asDictionary(const T& value)
{
    using Outcome = foundation::Result<boost::json::object, foundation::AnyError>;
    auto json = foundation::coding::encodeValue(value, {.dates = foundation::coding::DateStrategy::iso8601});
    if (json.isFailure())
        return Outcome::failure(foundation::AnyError(json.error()));
    if (auto* object = json.value().if_object())
        return Outcome::success(std::move(*object));
    return Outcome::failure(foundation::AnyError(notADictionaryError()));
}

} // namespace vitrane::core
