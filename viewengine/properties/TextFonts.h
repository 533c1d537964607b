#pragma once

#include <optional>
#include <string>

#include "platform/ui/graphics/Font.h"
#include "viewengine/properties/QVUITextStyle.h"

namespace vitrane::ui {

class FontInfo;
class FontResolver;

// The point size of a font description: its size, or 17 when it sets none (-1).
double effectiveFontSize(const FontInfo& font);

// The point size and weight of a font that is exactly one of the platform text styles; none for
// any other font.
std::optional<TextStyleMetrics> textStyleSizeAndWeight(const platform::ui::Font& font);
// The platform text style whose font the font is; none for any other font.
std::optional<platform::ui::TextStyle> textStyleOf(const platform::ui::Font& font);
// The text style a custom font of that size grows and shrinks with: the first of the styles from
// the largest title down whose size is below it (body is never chosen that way), else body.
platform::ui::TextStyle textStyleForPointSize(double pointSize);
// The fixed-size font of a text-style font: the style's size and weight in the given family, or
// in the system family without one; none for a font that is no text style.
std::optional<platform::ui::Font> platformFont(
    const platform::ui::Font& textStyleFont, const std::optional<std::string>& familyName);

// The fonts of a node's text, built from its font description. The font name is the family the
// caller chooses (a package's font for the store's country, say); these two builders prefer it to
// the description's own family. An unknown weight name counts as no weight.
//
// The font of the text: a text style (of the chosen family when there is one), else a system or
// custom font of the description's size, a custom one scaling with the reader's text size unless
// the description says otherwise.
platform::ui::Font textFont(const FontInfo& font, const std::optional<std::string>& fontName);
// The smaller font of superscript and subscript runs: as textFont, scaled by the superscript
// size ratio; a text style becomes its size and weight.
platform::ui::Font formattedTextFont(const FontInfo& font, const std::optional<std::string>& fontName);
// The font formatted text is measured with, at the full size: the text style's size and weight
// (of the chosen family when there is one), else the description's own family when it names one,
// else the chosen family, each only when installed, else the system font. No weight name applies.
platform::ui::Font nsFont(const FontInfo& font, const std::optional<std::string>& fontName);
platform::ui::Font nsFont(
    const FontInfo& font, const std::optional<std::string>& fontName, const FontResolver& resolver);

} // namespace vitrane::ui
