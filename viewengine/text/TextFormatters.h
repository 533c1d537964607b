#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewengine/text/FormattedText.h"

namespace vitrane::ui {

// The styled text of parsed segments, each by the formatter of its format; `depth` counts the
// paired tags around them.
platform::ui::Text renderSegments(const std::vector<FormattedText>& segments, const FormattedTextContext& context,
    const std::optional<std::string>& fontName, int depth);

// The three styling steps the formatters share.
platform::ui::Text applyingStyleColor(const platform::ui::Text& text, const std::optional<FormattedTextStyle>& style);
platform::ui::Text applyingStyleFont(const platform::ui::Text& text, const std::optional<FormattedTextStyle>& style,
    const std::optional<platform::ui::Font>& baseFont);
platform::ui::Text applyingStyleWeight(const platform::ui::Text& text, const std::optional<FormattedTextStyle>& style);

// How far superscript runs go up and subscript runs go down: the height of a sample text in the
// node's font times the node's ratio.
double superscriptBaselineOffset(const FormattedTextContext& context, const std::optional<std::string>& fontName);
double subscriptBaselineOffset(const FormattedTextContext& context, const std::optional<std::string>& fontName);

} // namespace vitrane::ui
