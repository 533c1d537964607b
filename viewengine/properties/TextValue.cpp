#include "viewengine/properties/TextValue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include "foundation/extensions/StringExtensions.h"
#include "platform/time/Clock.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/properties/NumberText.h"
#include "viewengine/properties/SelectionInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

std::string TextBindingContext::text(std::string_view binding) const
{
    return contentProvider.text(binding, viewData, stateProperties);
}

namespace {

const StateProperty* stateProperty(const StateProperties& properties, std::string_view key)
{
    const auto found = properties.find(key);
    return found == properties.end() ? nullptr : found->second.get();
}

// The provider's text of the template with the value wherever it says "%@". The template is
// only searched for that marker, never used as a format.
std::string filledTemplate(const TextBindingContext& context, std::string_view templateBinding, std::string_view key,
    double StateProperty::*value, std::int64_t decimalPlaces)
{
    const auto* property = stateProperty(context.stateProperties, key);
    const auto number = decimalText(property ? property->*value : 0, decimalPlaces);
    return foundation::replacingOccurrences(context.text(templateBinding), "%@", number);
}

std::size_t occurrences(std::string_view text, std::string_view target)
{
    std::size_t count = 0;
    for (auto found = text.find(target); found != std::string_view::npos;
         found = text.find(target, found + target.size()))
        ++count;
    return count;
}

} // namespace

std::string formatTextValue(const TextValueSource& source, const TextTokens& tokens,
    const std::vector<std::string>& legalDisclaimerTokens, const TextBindingContext& context)
{
    std::string text;
    if (source.date) {
        const auto* property = stateProperty(context.stateProperties, source.date->pickerKey);
        text = formattedDate(
            property ? property->selectedDate : platform::Clock::current().now(), source.date->dateFormat);
    } else if (source.slider) {
        text = filledTemplate(context, source.slider->sliderText, source.slider->sliderKey, &StateProperty::sliderValue,
            source.slider->decimalPlaces);
    } else if (source.stepper) {
        text = filledTemplate(context, source.stepper->stepperText, source.stepper->stepperKey,
            &StateProperty::stepperValue, source.stepper->decimalPlaces);
    } else {
        text = context.text(source.content);
    }
    return replacingTokens(std::move(text), tokens, legalDisclaimerTokens, context);
}

std::vector<std::string_view> tokenPlaceholders(std::string_view text)
{
    // A hand-written scan: one pass, no recursion however long the text. A start that fails
    // stops at the first brace, so no character is looked at more than twice.
    std::vector<std::string_view> placeholders;
    std::size_t start = text.find('$');
    while (start != std::string_view::npos) {
        std::size_t next = start + 1;
        if (next < text.size() && text[next] == '{') {
            const auto close = text.find_first_of("{}", next + 1);
            if (close != std::string_view::npos && text[close] == '}' && close > next + 1) {
                placeholders.push_back(text.substr(start, close + 1 - start));
                next = close + 1;
            }
        }
        start = text.find('$', next);
    }
    return placeholders;
}

std::string replacingTokens(std::string text, const TextTokens& tokens,
    const std::vector<std::string>& legalDisclaimerTokens, const TextBindingContext& context)
{
    if (text.find('$') == std::string::npos || tokens.empty())
        return text;
    // The placeholders are copied: the text they were found in changes as they are replaced.
    std::vector<std::string> placeholders;
    for (const auto placeholder : tokenPlaceholders(text))
        placeholders.emplace_back(placeholder);
    // Every placeholder handled searches the whole text, so a text holding thousands of them
    // would take quadratic time. A placeholder that changed nothing is skipped while the text
    // stays as it was then (it would change nothing again), and the search stops for good once
    // it has gone through maximumTokenSearchLength bytes; the placeholders left then stay.
    std::size_t changes = 0;
    std::map<std::string_view, std::size_t> unchangedAt;
    std::size_t searched = 0;
    for (const auto& placeholder : placeholders) {
        const auto token = tokens.find(placeholder);
        if (token == tokens.end())
            continue;
        if (std::find(legalDisclaimerTokens.begin(), legalDisclaimerTokens.end(), placeholder)
            != legalDisclaimerTokens.end())
            continue;
        if (const auto unchanged = unchangedAt.find(placeholder);
            unchanged != unchangedAt.end() && unchanged->second == changes)
            continue;
        searched += text.size();
        if (searched > maximumTokenSearchLength)
            break;
        const auto count = occurrences(text, placeholder);
        if (count == 0) {
            unchangedAt.insert_or_assign(placeholder, changes);
            continue;
        }
        const auto replacement = context.text(token->second);
        // A replacement that brings its own placeholder back doubles the text with every later
        // occurrence of it; such growth stops at the limit.
        if (replacement.size() > placeholder.size()) {
            const auto growth = replacement.size() - placeholder.size();
            const auto room = text.size() < maximumTokenTextLength ? maximumTokenTextLength - text.size() : 0;
            if (growth > room / count) {
                unchangedAt.insert_or_assign(placeholder, changes);
                continue;
            }
        }
        text = foundation::replacingOccurrences(text, placeholder, replacement);
        ++changes;
    }
    return text;
}

std::string decimalText(double value, std::int64_t decimalPlaces)
{
    if (decimalPlaces < 1) {
        // Whole part, saturated: a value the 64-bit range cannot hold has no whole number of its own.
        if (std::isnan(value))
            return "0";
        constexpr double upper = 9223372036854775808.0; // 2^63
        if (value >= upper)
            return std::to_string(std::numeric_limits<std::int64_t>::max());
        if (value < -upper)
            return std::to_string(std::numeric_limits<std::int64_t>::min());
        return std::to_string(static_cast<std::int64_t>(value));
    }
    const double scale = std::pow(10.0, static_cast<double>(decimalPlaces));
    const double scaled = value * scale;
    if (!std::isfinite(scale) || !std::isfinite(scaled))
        return decimalDescription(value);
    return decimalDescription(std::round(scaled) / scale);
}

std::string formattedDate(std::chrono::system_clock::time_point date, std::string_view pattern)
{
    if (pattern.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const auto unicodePattern
        = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<std::int32_t>(pattern.size())));
    // Default locale, calendar and time zone: the system's current ones.
    const icu::SimpleDateFormat formatter(unicodePattern, status);
    if (U_FAILURE(status))
        return {};
    const auto milliseconds
        = std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    formatter.format(milliseconds, text, nullptr, status);
    if (U_FAILURE(status))
        return {};
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace vitrane::ui
