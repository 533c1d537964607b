#include "viewengine/properties/DynamicTypeSizeRange.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"
#include "viewengine/properties/SizeCategoryCoding.h"

namespace vitrane::ui {

namespace {

std::optional<std::int64_t> rawValueOf(std::optional<DynamicTypeSize> size)
{
    return size ? std::optional<std::int64_t>(rawValue(*size)) : std::nullopt;
}

} // namespace

DynamicTypeSizeRange DynamicTypeSizeRange::fixed(DynamicTypeSize size)
{
    return {RangeType::fixed, size, std::nullopt, std::nullopt};
}

DynamicTypeSizeRange DynamicTypeSizeRange::lessThanOrEqualTo(DynamicTypeSize upperBound)
{
    return {RangeType::lessThanOrEqualTo, std::nullopt, std::nullopt, upperBound};
}

DynamicTypeSizeRange DynamicTypeSizeRange::greaterThanOrEqualTo(DynamicTypeSize lowerBound)
{
    return {RangeType::greaterThanOrEqualTo, std::nullopt, lowerBound, std::nullopt};
}

DynamicTypeSizeRange DynamicTypeSizeRange::range(DynamicTypeSize lowerBound, DynamicTypeSize upperBound)
{
    return {RangeType::range, std::nullopt, lowerBound, upperBound};
}

const DynamicTypeSizeRange& DynamicTypeSizeRange::defaultValue()
{
    static const DynamicTypeSizeRange value;
    return value;
}

std::optional<ClosedRange<DynamicTypeSize>> DynamicTypeSizeRange::closedRange() const
{
    using Range = ClosedRange<DynamicTypeSize>;
    if (!rangeType)
        return std::nullopt;
    switch (*rangeType) {
    case RangeType::fixed:
        return std::nullopt;
    case RangeType::lessThanOrEqualTo:
        return upperBound ? std::optional<Range>(Range{allDynamicTypeSizes.front(), *upperBound}) : std::nullopt;
    case RangeType::greaterThanOrEqualTo:
        return lowerBound ? std::optional<Range>(Range{*lowerBound, allDynamicTypeSizes.back()}) : std::nullopt;
    case RangeType::range:
        if (lowerBound && upperBound && *lowerBound < *upperBound)
            return Range{*lowerBound, *upperBound};
        return std::nullopt;
    }
    return std::nullopt;
}

bool DynamicTypeSizeRange::isInForce() const
{
    return (rangeType == RangeType::fixed && fixedSize) || closedRange();
}

std::size_t DynamicTypeSizeRange::hashValue() const
{
    return hashOf(rangeType, rawValueOf(fixedSize), rawValueOf(lowerBound), rawValueOf(upperBound));
}

const foundation::coding::RecordCoding<DynamicTypeSizeRange>& DynamicTypeSizeRange::coding()
{
    using namespace foundation::coding;
    using R = DynamicTypeSizeRange;
    static const RecordCoding<R> table(sparse("rangeType", &R::rangeType), sparse("fixedSize", &R::fixedSize),
        sparse("lowerBound", &R::lowerBound), sparse("upperBound", &R::upperBound));
    return table;
}

} // namespace vitrane::ui
