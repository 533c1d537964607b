// Formatted text on any bytes: it parses into segments, renders, and flattens to no more text
// than it holds, however deep the tags nest.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/text/FontResolver.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/text/TextLocalizer.h"

namespace {
class FixedFonts : public vitrane::ui::FontResolver {
public:
    bool hasFont(std::string_view) const override { return true; }
    platform::ui::Size measure(std::string_view, const platform::ui::Font&) const override { return {10, 10}; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::ui;
    const std::string text(fuzz::text(data, size));
    static const ViewData node;
    static const FixedFonts fonts;
    const auto segments = FormattedText::parseSegments(text, node);
    fuzz::check(!segments.empty(), "a text has at least one segment");
    (void)FormattedText::styledText(text, FormattedTextContext{node, fonts, TextLocalizer::identity()}, "Serif");
    const auto flat = plainText(text, node);
    // Invalid bytes become U+FFFD (three bytes) on the way through the regular expressions.
    fuzz::check(flat.size() <= 3 * text.size(), "flattening does not grow the text");
    (void)wordJoinedText(text);
    (void)insertingRtlMarks(text);
    (void)tokenStrings(text);
    return 0;
}
