#pragma once

#include <string_view>

#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {

// What text needs to know about fonts beyond their descriptions: whether a named font is
// installed, and how much room a text takes. The view engine and formatted text share one;
// tests may pass their own.
class FontResolver {
public:
    virtual ~FontResolver();

    // Whether a font of that name is installed: a family ("DejaVu Serif"; letter case and blanks
    // do not matter) or one face by its PostScript name ("DejaVuSerif-Bold").
    virtual bool hasFont(std::string_view name) const = 0;
    // The size of the text set on one line in the font. Main thread only.
    virtual platform::ui::Size measure(std::string_view text, const platform::ui::Font& font) const = 0;

    // The fonts of this computer, measured by the UI runtime's own text layout.
    static const FontResolver& installed();

protected:
    FontResolver() = default;
    FontResolver(const FontResolver&) = default;
    FontResolver& operator=(const FontResolver&) = default;
};

} // namespace vitrane::ui
