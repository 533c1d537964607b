#include "viewengine/conditions/ConditionComparator.h"

namespace vitrane::ui {

std::string_view caseName(ConditionComparator comparator)
{
    constexpr auto table = oneOfKeys(ConditionComparator{});
    const auto* name = table.raw(comparator);
    return name ? *name : std::string_view();
}

std::string_view expression(ConditionComparator comparator)
{
    using C = ConditionComparator;
    switch (comparator) {
    case C::none:
        return "";
    case C::equalTo:
        return "==";
    case C::notEqualTo:
        return "!=";
    case C::lessThan:
        return "<";
    case C::greaterThan:
        return ">";
    case C::lessThanOrEqualTo:
        return "<=";
    case C::greaterThanOrEqualTo:
        return ">=";
    case C::isAvailable:
    case C::isNotAvailable:
    case C::isAnyOf:
    case C::isNoneOf:
    case C::isCurrentDevice:
        return caseName(comparator);
    }
    return "";
}

std::string_view displayText(ConditionComparator comparator)
{
    using C = ConditionComparator;
    switch (comparator) {
    case C::none:
        return "";
    case C::equalTo:
        return "is equal to";
    case C::notEqualTo:
        return "is not equal to";
    case C::lessThan:
        return "is less than";
    case C::greaterThan:
        return "is greater than";
    case C::lessThanOrEqualTo:
        return "is less than or equal to";
    case C::greaterThanOrEqualTo:
        return "is greater than or equal to";
    case C::isAvailable:
        return "is available";
    case C::isNotAvailable:
        return "is not available";
    case C::isAnyOf:
        return "is any of";
    case C::isNoneOf:
        return "is none of";
    case C::isCurrentDevice:
        return "is current device";
    }
    return "";
}

} // namespace vitrane::ui
