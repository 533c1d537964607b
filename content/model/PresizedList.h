#pragma once

// A field coder for the long optional lists of the content records (include it in .cpp files
// only): reads like the plain optional list, with room for the whole JSON list taken at once.
// A locale holds tens of thousands of entries of a few hundred bytes each; grown element by
// element, every doubling moves all of them into fresh memory the kernel must first hand over.

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/coding/Coder.h"

namespace vitrane::core {

template <typename List> struct PresizedList;

template <typename T> struct PresizedList<std::optional<std::vector<T>>> {
    // Room is only reserved, not touched, so a list of wrong elements costs address space up to
    // this bound and no memory.
    static constexpr std::size_t maxReservedBytes = std::size_t{32} << 20;

    static bool decode(
        const boost::json::value& json, std::optional<std::vector<T>>& out, foundation::coding::Decoder& decoder)
    {
        const auto* array = json.if_array();
        if (!array)
            return foundation::coding::Coder<std::optional<std::vector<T>>>::decode(json, out, decoder);
        std::vector<T> value;
        value.reserve(std::min(array->size(), maxReservedBytes / sizeof(T)));
        if (!foundation::coding::Coder<std::vector<T>>::decode(json, value, decoder))
            return false;
        out = std::move(value);
        return true;
    }
    static bool encode(
        const std::optional<std::vector<T>>& value, boost::json::value& out, foundation::coding::Encoder& encoder)
    {
        return foundation::coding::Coder<std::optional<std::vector<T>>>::encode(value, out, encoder);
    }
};

} // namespace vitrane::core
