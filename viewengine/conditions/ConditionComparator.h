#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <type_traits>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// How a condition compares what it measures with its value. Written in JSON as a one-of object
// whose only key is the case name ({"equalTo": {}}).
enum class ConditionComparator {
    none,
    equalTo,
    notEqualTo,
    lessThan,
    greaterThan,
    lessThanOrEqualTo,
    greaterThanOrEqualTo,
    isAvailable,
    isNotAvailable,
    isAnyOf,
    isNoneOf,
    isCurrentDevice,
};

constexpr auto oneOfKeys(ConditionComparator)
{
    using C = ConditionComparator;
    return foundation::rawValueTable<ConditionComparator>({
        {C::none, "none"},
        {C::equalTo, "equalTo"},
        {C::notEqualTo, "notEqualTo"},
        {C::lessThan, "lessThan"},
        {C::greaterThan, "greaterThan"},
        {C::lessThanOrEqualTo, "lessThanOrEqualTo"},
        {C::greaterThanOrEqualTo, "greaterThanOrEqualTo"},
        {C::isAvailable, "isAvailable"},
        {C::isNotAvailable, "isNotAvailable"},
        {C::isAnyOf, "isAnyOf"},
        {C::isNoneOf, "isNoneOf"},
        {C::isCurrentDevice, "isCurrentDevice"},
    });
}

// The case name, which is also the JSON key ("greaterThanOrEqualTo").
std::string_view caseName(ConditionComparator comparator);
// The symbol used in condition texts ("==", "isAnyOf"; empty for none).
std::string_view expression(ConditionComparator comparator);
// The wording for people ("is less than or equal to").
std::string_view displayText(ConditionComparator comparator);

using ComparatorList = std::array<ConditionComparator, 2>;
inline constexpr ComparatorList listComparators{ConditionComparator::isAnyOf, ConditionComparator::isNoneOf};
inline constexpr ComparatorList equalityComparators{ConditionComparator::equalTo, ConditionComparator::notEqualTo};
inline constexpr ComparatorList availabilityComparators{
    ConditionComparator::isAvailable, ConditionComparator::isNotAvailable};
// lessThanOrEqualTo comes before greaterThan here, unlike the declaration order.
inline constexpr std::array<ConditionComparator, 6> orderingComparators{ConditionComparator::equalTo,
    ConditionComparator::notEqualTo, ConditionComparator::lessThan, ConditionComparator::lessThanOrEqualTo,
    ConditionComparator::greaterThan, ConditionComparator::greaterThanOrEqualTo};

template <typename List> constexpr bool contains(const List& list, ConditionComparator comparator)
{
    return std::find(list.begin(), list.end(), comparator) != list.end();
}
constexpr bool isListComparator(ConditionComparator c)
{
    return contains(listComparators, c);
}
constexpr bool isEqualityComparator(ConditionComparator c)
{
    return contains(equalityComparators, c);
}
constexpr bool isAvailabilityComparator(ConditionComparator c)
{
    return contains(availabilityComparators, c);
}
constexpr bool isOrderingComparator(ConditionComparator c)
{
    return contains(orderingComparators, c);
}

// Applies an ordering comparator, left operand first; any other comparator gives false. No
// Boolean is less or greater than another, so for Booleans < and > are false, <= and >= true.
template <typename T> constexpr bool compare(ConditionComparator comparator, const T& left, const T& right)
{
    constexpr bool unordered = std::is_same_v<T, bool>;
    switch (comparator) {
    case ConditionComparator::equalTo:
        return left == right;
    case ConditionComparator::notEqualTo:
        return left != right;
    case ConditionComparator::lessThan:
        return unordered ? false : left < right;
    case ConditionComparator::greaterThan:
        return unordered ? false : left > right;
    case ConditionComparator::lessThanOrEqualTo:
        return unordered ? true : left <= right;
    case ConditionComparator::greaterThanOrEqualTo:
        return unordered ? true : left >= right;
    default:
        return false;
    }
}

// isAnyOf: whether the list holds an element equal to the value; isNoneOf: whether it holds
// none; any other comparator gives false.
template <typename List, typename Value, typename Equal = std::equal_to<>>
bool matches(ConditionComparator comparator, const Value& value, const List& list, Equal equal = {})
{
    const bool found
        = std::any_of(list.begin(), list.end(), [&](const auto& element) { return equal(element, value); });
    switch (comparator) {
    case ConditionComparator::isAnyOf:
        return found;
    case ConditionComparator::isNoneOf:
        return !found;
    default:
        return false;
    }
}

} // namespace vitrane::ui
