#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/ClosedRange.h"
#include "viewengine/properties/Identifiers.h"
#include "viewengine/properties/SizeCategories.h"

namespace vitrane::ui {

// The dynamic type sizes a node's content may take: held at one size, or limited from below, from
// above or on both sides.
struct DynamicTypeSizeRange {
    enum class RangeType { fixed, lessThanOrEqualTo, greaterThanOrEqualTo, range };
    friend constexpr auto rawValues(RangeType)
    {
        using R = RangeType;
        return foundation::rawValueTable<R>({{R::fixed, "fixed"}, {R::lessThanOrEqualTo, "lessThanOrEqualTo"},
            {R::greaterThanOrEqualTo, "greaterThanOrEqualTo"}, {R::range, "range"}});
    }

    std::optional<RangeType> rangeType;
    // Read only for the fixed type.
    std::optional<DynamicTypeSize> fixedSize;
    // Read only for the three other types.
    std::optional<DynamicTypeSize> lowerBound;
    std::optional<DynamicTypeSize> upperBound;

    static DynamicTypeSizeRange fixed(DynamicTypeSize size);
    static DynamicTypeSizeRange lessThanOrEqualTo(DynamicTypeSize upperBound);
    static DynamicTypeSizeRange greaterThanOrEqualTo(DynamicTypeSize lowerBound);
    static DynamicTypeSizeRange range(DynamicTypeSize lowerBound, DynamicTypeSize upperBound);

    // The shared default, all four absent; the reference of sparse writing.
    static const DynamicTypeSizeRange& defaultValue();

    // The sizes the bounds allow; none for the fixed type, for a missing bound, and for a range
    // whose lower bound is not strictly below its upper bound.
    std::optional<ClosedRange<DynamicTypeSize>> closedRange() const;
    // Whether the range limits a node at all: a fixed type with its size, or a closed range.
    bool isInForce() const;

    bool operator==(const DynamicTypeSizeRange&) const = default;
    std::size_t hashValue() const;

    // Lenient per key (a bad value leaves its field absent); only the present fields are written.
    static const foundation::coding::RecordCoding<DynamicTypeSizeRange>& coding();
};

} // namespace vitrane::ui
