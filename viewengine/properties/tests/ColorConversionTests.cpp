#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Font.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/TextFonts.h"

using namespace vitrane::ui;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;

TEST(ColorConversions, ReadsHexadecimalColours)
{
    struct Case {
        std::string text;
        std::optional<Color> colour;
    };
    const Case cases[] = {
        {" #FF0000\n", Color::rgba8(255, 0, 0)},
        {"FF000080", Color::rgba8(255, 0, 0, 128)},
        {"#FFF", std::nullopt},
        {"#FFFFF", std::nullopt},
        {"zzzzzz", std::nullopt},
        {"", std::nullopt},
        {"12345G", Color::rgba8(0x01, 0x23, 0x45)}, // reading stops at G, the length is still six
        {"0x1234", Color::rgba8(0, 0x12, 0x34)},
        {"#12#34#56", Color::rgba8(0x12, 0x34, 0x56)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexColor(c.text), c.colour) << c.text;
    EXPECT_NEAR(hexColor("FF000080")->a, 128 / 255.0, 1e-9);
}

TEST(ColorConversions, WritesHexadecimalColoursThatReadBack)
{
    const Color green = Color::rgb(0, 1, 0);
    EXPECT_EQ(hexString(green, true), "00FF00FF");
    EXPECT_EQ(hexString(green, false), "00FF00");
    EXPECT_EQ(hexString(Color::rgba8(0x12, 0xAB, 0x7F, 0x80), true), "12AB7F80");
    EXPECT_EQ(hexString(Color::adaptive(Color::white(), Color::black()), false), "FFFFFF");
    // Components outside the range still give two digits each.
    EXPECT_EQ(hexString(Color(1.5, -0.2, std::numeric_limits<double>::quiet_NaN(), 2), true), "FF0000FF");
    for (const auto& text : {"12AB7F80", "00000000", "FFFFFFFF"})
        EXPECT_EQ(hexString(*hexColor(text), true), text);
}

TEST(ColorConversions, BuildsTheFixedFontOfATextStyle)
{
    EXPECT_EQ(platformFont(Font::headline(), std::nullopt), Font::system(17, FontWeight::semibold));
    const auto family = platformFont(Font::headline(), std::string("DejaVu Serif"));
    ASSERT_TRUE(family);
    EXPECT_EQ(family->family, "DejaVu Serif");
    EXPECT_EQ(family->size, 17);
    EXPECT_EQ(family->weight, FontWeight::semibold);
    EXPECT_EQ(family->textStyle, std::nullopt);
    EXPECT_EQ(platformFont(Font::custom("DejaVu Serif", 17), std::nullopt), std::nullopt);
}
