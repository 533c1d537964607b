#pragma once

// The JSON form of the two size scales. Include it in the .cpp files whose coding tables hold a
// ContentSizeCategory or a DynamicTypeSize (the platform's category has no raw-value table of its own).

#include "foundation/coding/Coder.h"
#include "viewengine/properties/SizeCategories.h"

namespace vitrane::ui::detail {

// A size is its row number; an integer that is no row (12, or the 100 of an unknown size) fails.
template <typename Size, std::optional<Size> (*fromRaw)(std::int64_t)> struct SizeScaleCoder {
    static bool decode(const boost::json::value& json, Size& out, foundation::coding::Decoder& decoder)
    {
        std::int64_t raw = 0;
        if (!foundation::coding::Coder<std::int64_t>::decode(json, raw, decoder))
            return false;
        const auto size = fromRaw(raw);
        if (!size)
            return foundation::coding::detail::unknownRawValue(json, decoder);
        out = *size;
        return true;
    }
    static bool encode(Size size, boost::json::value& out, foundation::coding::Encoder&)
    {
        out.emplace_int64() = rawValue(size);
        return true;
    }
};

} // namespace vitrane::ui::detail

template <>
struct foundation::coding::Coder<vitrane::ui::ContentSizeCategory>
    : vitrane::ui::detail::SizeScaleCoder<vitrane::ui::ContentSizeCategory,
          &vitrane::ui::contentSizeCategoryWithRawValue> {
};

template <>
struct foundation::coding::Coder<vitrane::ui::DynamicTypeSize>
    : vitrane::ui::detail::SizeScaleCoder<vitrane::ui::DynamicTypeSize, &vitrane::ui::dynamicTypeSizeWithRawValue> {
};
