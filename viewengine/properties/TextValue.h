#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewengine/properties/TextTokens.h"
#include "viewengine/provider/StateProperties.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;
struct SliderContent;
struct StepperContent;

// What a node's texts are resolved against: its content provider, the node that asks and the
// page's state properties.
struct TextBindingContext {
    const ContentProvider& contentProvider;
    const ViewData& viewData;
    const StateProperties& stateProperties;

    // The provider's text for a binding identifier or literal text.
    std::string text(std::string_view binding) const;
};

// The date a date text shows: the state key of its date picker and its date pattern.
struct DateTextFormat {
    std::string_view pickerKey;
    std::string_view dateFormat;
};

// Where a node's display text comes from; the first one given wins. The caller fills in the
// date, slider and stepper only when the node's (resolved) flag for them is set.
struct TextValueSource {
    std::optional<DateTextFormat> date;
    const SliderContent* slider = nullptr;
    const StepperContent* stepper = nullptr;
    // The node's resolved content: a binding identifier or literal text.
    std::string_view content;
};

// The text a node shows: the date of its date picker (the current date without one) in its date
// pattern; or its slider's or stepper's value (0 without one) put into the provider's text of
// the template wherever it says "%@"; or the provider's text of its content. Placeholders are
// then replaced as replacingTokens() does.
std::string formatTextValue(const TextValueSource& source, const TextTokens& tokens,
    const std::vector<std::string>& legalDisclaimerTokens, const TextBindingContext& context);

// The text with each ${…} placeholder that has a token replaced, everywhere it occurs, by the
// provider's text of the token's value. Placeholders are listed first and handled in order, each
// on the text as earlier replacements left it; legal-disclaimer placeholders stay for their
// numbering, and so does a placeholder whose replacement would grow the text beyond
// maximumTokenTextLength. Handling stops once the placeholders handled have searched
// maximumTokenSearchLength bytes of text in all; the placeholders not handled by then stay.
std::string replacingTokens(std::string text, const TextTokens& tokens,
    const std::vector<std::string>& legalDisclaimerTokens, const TextBindingContext& context);

inline constexpr std::size_t maximumTokenTextLength = 1 << 20;
inline constexpr std::size_t maximumTokenSearchLength = 16 * maximumTokenTextLength;

// The ${…} placeholders of a text in order of occurrence: a dollar sign, an opening brace, at
// least one character that is not a brace, and a closing brace.
std::vector<std::string_view> tokenPlaceholders(std::string_view text);

// A slider or stepper value as text: below 1 decimal place its whole part ("-2" for -2.7, NaN as
// "0", beyond the 64-bit range the nearest bound), else rounded to the places (halves away from
// zero) in the shortest form that reads back, with at least one decimal ("2.0", "2.46").
std::string decimalText(double value, std::int64_t decimalPlaces);

// The date written with a date pattern ("MMM d, yyyy h:mm a") in the current locale and time
// zone. The pattern is only ever a date pattern; one that cannot be used gives an empty text.
std::string formattedDate(std::chrono::system_clock::time_point date, std::string_view pattern);

} // namespace vitrane::ui
