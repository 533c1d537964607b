#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vitrane::webbridge {

using SerializedData = std::vector<std::uint8_t>;

// Everything that crosses the bridge as JSON is a coded value (docs/JSON-RECORDS.md) with these two
// conversions. Each call writes with a fresh compact, unsorted writer; a value that cannot be
// written (a number that is not finite) gives nothing, and nothing is thrown.
//
// The bridge's own types and the view engine's event records are instantiated in
// Serializable.cpp; other layers instantiate theirs with SerializableCoding.h.
template <typename T> std::optional<SerializedData> serializedData(const T& value);

namespace detail {
std::optional<std::string> utf8Text(std::optional<SerializedData> data);
}

// The JSON text of serializedData(), when it is UTF-8.
template <typename T> std::optional<std::string> serializedString(const T& value)
{
    return detail::utf8Text(serializedData(value));
}

} // namespace vitrane::webbridge
