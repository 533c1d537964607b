#include <gtest/gtest.h>

#include <string>

#include "viewengine/text/FontResolver.h"

using namespace vitrane::ui;
using platform::ui::Font;

TEST(FontResolverTests, KnowsInstalledFamiliesAndFaces)
{
    const auto& fonts = FontResolver::installed();
    struct Case {
        std::string name;
        bool installed;
    };
    const Case cases[] = {
        {"DejaVu Sans", true},
        {"dejavu serif", true}, // families match as fontconfig matches them
        {"DejaVuSans", true},
        {"DejaVuSerif-Bold", true}, // a face by its PostScript name
        {"DejaVuSerif-Heavy", false},
        {"No Such Family", false},
        {"", false},
        {std::string("DejaVu Sans\0Extra", 17), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fonts.hasFont(c.name), c.installed) << c.name;
        EXPECT_EQ(fonts.hasFont(c.name), c.installed) << c.name << " (answered again)";
    }
}

TEST(FontResolverTests, MeasuresTextOnOneLine)
{
    const auto& fonts = FontResolver::installed();
    const auto small = fonts.measure("Sample", Font::system(12));
    const auto large = fonts.measure("Sample", Font::custom("DejaVu Serif", 24));
    EXPECT_GT(small.width, 0);
    EXPECT_GT(small.height, 0);
    EXPECT_GT(large.height, small.height * 1.5);
    EXPECT_GT(large.width, small.width);
    EXPECT_EQ(fonts.measure("", Font::system(12)).width, 0);
    EXPECT_EQ(fonts.measure("Sample text that is long", Font::system(12)).height, small.height);
}
