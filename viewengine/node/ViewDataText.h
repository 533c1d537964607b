#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "viewengine/provider/StateProperties.h"

// The fonts and the display text of a node.

namespace platform::ui {
struct Font;
enum class ContentSizeCategory : std::uint8_t;
enum class TextAlignment : std::uint8_t;
} // namespace platform::ui

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The node's font size, or 17 when its font sets none. The fonts below read the node's font as
// stored (variations do not apply); `fontName` is the family the caller chooses (a package's font
// for the store's country, say).
double effectiveFontSize(const ViewData& node);
// The font of the node's text.
platform::ui::Font textFont(const ViewData& node, const std::optional<std::string>& fontName);
// The smaller font of the script runs of its formatted text.
platform::ui::Font formattedTextFont(const ViewData& node, const std::optional<std::string>& fontName);
// The font its formatted text is measured with, at the full size.
platform::ui::Font nsFont(const ViewData& node, const std::optional<std::string>& fontName);

// The text the node shows: its date, slider or stepper text when its (resolved) flag for it is
// set, else the provider's text of its (resolved) content; then its placeholders replaced by its
// (resolved) tokens, legal-disclaimer placeholders kept.
std::string formatTextValue(
    const ViewData& node, const StateProperties& stateProperties, const ContentProvider& contentProvider);
// A text with the node's (resolved) tokens replaced.
std::string replacingTokens(const ViewData& node, std::string text, const StateProperties& stateProperties,
    const ContentProvider& contentProvider);

// The alignment of the node's multi-line text at the reader's text size.
platform::ui::TextAlignment effectiveMultilineTextAlignment(
    const ViewData& node, std::optional<platform::ui::ContentSizeCategory> sizeCategory);

} // namespace vitrane::ui
