#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "viewengine/properties/FontInfo.h"
#include "viewengine/properties/QVUITextStyle.h"
#include "viewengine/properties/TextFonts.h"
#include "viewengine/text/FontResolver.h"

using namespace vitrane::ui;
using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::TextStyle;

namespace {

FontInfo fontInfo(std::string name, std::string descriptor = "", double size = -1, std::string weight = "")
{
    FontInfo font;
    font.setFontName(std::move(name));
    font.fontDescriptorName = std::move(descriptor);
    font.fontSize = size;
    font.fontWeight = std::move(weight);
    return font;
}

Font custom(std::string family, double size, std::optional<TextStyle> relativeTo, FontWeight weight)
{
    Font font = Font::custom(std::move(family), size);
    font.textStyle = relativeTo;
    font.weight = weight;
    return font;
}

// Installed fonts, with a record of the names asked about.
class RecordingResolver final : public FontResolver {
public:
    bool hasFont(std::string_view name) const override
    {
        asked.emplace(name);
        return installed().hasFont(name);
    }
    platform::ui::Size measure(std::string_view text, const Font& font) const override
    {
        return installed().measure(text, font);
    }
    mutable std::set<std::string, std::less<>> asked;
};

} // namespace

TEST(TextFontTests, TextStylesBySizeAndFont)
{
    EXPECT_EQ(textStyleSizeAndWeight(Font::headline()), (TextStyleMetrics{17, FontWeight::semibold}));
    EXPECT_EQ(textStyleSizeAndWeight(Font::caption2()), (TextStyleMetrics{11, FontWeight::regular}));
    EXPECT_EQ(textStyleSizeAndWeight(Font::system(17)), std::nullopt);
    EXPECT_EQ(textStyleSizeAndWeight(Font::title().bold()), std::nullopt);
    EXPECT_EQ(textStyleOf(Font::subheadline()), TextStyle::subheadline);
    EXPECT_EQ(textStyleOf(Font::custom("DejaVu Sans", TextStyle::body)), std::nullopt);

    struct Case {
        double size;
        TextStyle style;
    };
    const Case cases[]
        = {{35, TextStyle::largeTitle}, {34, TextStyle::title}, {20, TextStyle::headline}, {17.5, TextStyle::headline},
            {17, TextStyle::callout}, {16, TextStyle::subheadline}, {11.5, TextStyle::caption2}, {11, TextStyle::body},
            {-1, TextStyle::body}, {std::numeric_limits<double>::quiet_NaN(), TextStyle::body}};
    for (const auto& c : cases)
        EXPECT_EQ(textStyleForPointSize(c.size), c.style) << c.size;

    EXPECT_EQ(foundation::fromRawValue<QVUITextStyle>("quelm-headline"), QVUITextStyle::quelmHeadline);
    EXPECT_EQ(foundation::fromRawValue<QVUITextStyle>("Quelm-Headline"), std::nullopt);
    EXPECT_EQ(foundation::fromRawValue<QVUITextStyle>("quelm-headline-standalon"), std::nullopt);
}

TEST(TextFontTests, TheDefaultDescriptionGivesTheSystemFontAt17Points)
{
    const FontInfo font;
    EXPECT_EQ(effectiveFontSize(font), 17);
    EXPECT_EQ(textFont(font, std::nullopt), Font::system(17));
    EXPECT_EQ(nsFont(font, std::nullopt), Font::system(17));
    EXPECT_EQ(formattedTextFont(font, std::nullopt), Font::system(17 * 0.7));
    EXPECT_DOUBLE_EQ(formattedTextFont(font, std::nullopt).size, 11.9);
}

TEST(TextFontTests, TextFontsPreferTheChosenFamily)
{
    const std::optional<std::string> none;
    const std::optional<std::string> brand = "Brand Sans";
    FontInfo fixed = fontInfo("", "DejaVu Serif", 30);
    fixed.isScalingCustomFont = false;
    struct Case {
        FontInfo font;
        std::optional<std::string> fontName;
        Font text;
        Font formatted;
    };
    const Case cases[] = {
        {fontInfo("title2", "", -1, "bold"), none, Font::title2().bold(), Font::system(22 * 0.7, FontWeight::bold)},
        // A weight name is matched exactly: "Bold" names none and the style stays as it is.
        {fontInfo("title2", "", -1, "Bold"), none, Font::title2(), Font::system(22 * 0.7)},
        {fontInfo("headline"), brand, custom("Brand Sans", 17, TextStyle::headline, FontWeight::semibold),
            custom("Brand Sans", 17 * 0.7, std::nullopt, FontWeight::semibold)},
        {fontInfo("headline", "DejaVu Serif", 30, "light"), brand,
            custom("Brand Sans", 17, TextStyle::headline, FontWeight::light),
            custom("Brand Sans", 17 * 0.7, std::nullopt, FontWeight::light)},
        // A scaling family follows the style chosen for the full size, also in script runs.
        {fontInfo("", "DejaVu Serif", 20), none, custom("DejaVu Serif", 20, TextStyle::headline, FontWeight::regular),
            custom("DejaVu Serif", 14, TextStyle::headline, FontWeight::regular)},
        {fontInfo("", "DejaVu Serif", 20, "heavy"), brand,
            custom("Brand Sans", 20, TextStyle::headline, FontWeight::heavy),
            custom("Brand Sans", 14, TextStyle::headline, FontWeight::heavy)},
        {fixed, none, custom("DejaVu Serif", 30, std::nullopt, FontWeight::regular),
            custom("DejaVu Serif", 21, std::nullopt, FontWeight::regular)},
        {fontInfo("", "", 12, "medium"), none, Font::system(12, FontWeight::medium),
            Font::system(12 * 0.7, FontWeight::medium)},
        {fontInfo("", "", -1, "semi-bold"), brand, custom("Brand Sans", 17, TextStyle::callout, FontWeight::regular),
            custom("Brand Sans", 17 * 0.7, TextStyle::callout, FontWeight::regular)},
    };
    for (const auto& c : cases) {
        const auto label = c.font.fontName() + "/" + c.font.fontDescriptorName + "/" + c.font.fontWeight;
        EXPECT_EQ(textFont(c.font, c.fontName), c.text) << label << ": " << textFont(c.font, c.fontName).description();
        EXPECT_EQ(formattedTextFont(c.font, c.fontName), c.formatted)
            << label << ": " << formattedTextFont(c.font, c.fontName).description();
    }

    auto ratio = fontInfo("title2");
    ratio.superscriptSizeRatio = 0.5;
    ratio.subscriptSizeRatio = 0.9;
    EXPECT_EQ(formattedTextFont(ratio, none), Font::system(11));
}

TEST(TextFontTests, MeasuringFontsPreferTheDescriptionsInstalledFamily)
{
    RecordingResolver fonts;
    const std::optional<std::string> sans = "DejaVu Sans";
    const std::optional<std::string> missing = "No Such Family";
    struct Case {
        FontInfo font;
        std::optional<std::string> fontName;
        Font expected;
    };
    const Case cases[] = {
        {fontInfo("headline"), std::nullopt, Font::system(17, FontWeight::semibold)},
        {fontInfo("largeTitle", "", -1, "thin"), sans, custom("DejaVu Sans", 34, std::nullopt, FontWeight::regular)},
        {fontInfo("", "DejaVu Serif", -1, "bold"), sans, Font::custom("DejaVu Serif", 17)},
        {fontInfo("", "DejaVuSerif-Bold", 40), sans, Font::custom("DejaVuSerif-Bold", 40)},
        {fontInfo("", "", 20), sans, Font::custom("DejaVu Sans", 20)},
        {fontInfo("", "", 20), missing, Font::system(20)},
        {fontInfo("", "No Such Serif", 20), sans, Font::system(20)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nsFont(c.font, c.fontName, fonts), c.expected) << nsFont(c.font, c.fontName, fonts).description();
    // A missing descriptor family falls back to the system font without trying the chosen one.
    fonts.asked.clear();
    nsFont(fontInfo("", "No Such Serif", 20), sans, fonts);
    EXPECT_EQ(fonts.asked, (std::set<std::string, std::less<>>{"No Such Serif"}));
}
