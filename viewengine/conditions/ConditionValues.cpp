#include "viewengine/conditions/ConditionValues.h"

#include <charconv>

#include "foundation/extensions/Characters.h"
#include "viewengine/conditions/Condition.h"

namespace vitrane::ui {

std::vector<std::string_view> splitConditionValue(std::string_view value)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto separator = value.find(Condition::valueSeparator);
        if (separator == std::string_view::npos) {
            parts.push_back(value);
            return parts;
        }
        parts.push_back(value.substr(0, separator));
        value.remove_prefix(separator + Condition::valueSeparator.size());
    }
}

std::optional<std::int64_t> conditionInteger(std::string_view text)
{
    // from_chars takes a "-" but no "+", and must not see a second sign after ours.
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    const char* first = text.front() == '+' ? text.data() + 1 : text.data();
    const char* last = text.data() + text.size();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc{} || end != last)
        return std::nullopt;
    return number;
}

bool conditionTextsEqual(std::string_view a, std::string_view b)
{
    return foundation::canonicallyEqual(a, b);
}

} // namespace vitrane::ui
