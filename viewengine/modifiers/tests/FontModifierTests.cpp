#include <gtest/gtest.h>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/modifiers/FontModifiers.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"
#include "viewengine/properties/TextFonts.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::Font;
using platform::ui::FontWeight;

TEST(FontModifiers, TheFontComesFromTheNodeAndThePackagesFamily)
{
    const auto& c = content();
    const auto font = maker<FontModifier>();
    const auto sized
        = [](double size) { return [size](ViewData& n) { n.modifyFont([size](FontInfo& f) { f.fontSize = size; }); }; };
    const auto styled = [](const char* style) {
        return [style](ViewData& n) { n.modifyFont([style](FontInfo& f) { f.setFontName(style); }); };
    };
    expectDecisions(
        {
            {"the inherited font", font, {}, {}},
            {"a size", font, sized(24), c.font(Font::system(24))},
            {"a text style with a weight", font,
                [&](ViewData& n) {
                    styled("headline")(n);
                    n.modifyFont([](FontInfo& f) { f.fontWeight = "black"; });
                },
                c.font(Font::headline().withWeight(FontWeight::black))},
            {"a holding variation's font", font, sized(24), c.font(Font::system(30)), {}, sized(30)},
        },
        provider());

    // The package's family for the store's country applies even to the default font, at 17
    // points when the node names no size.
    testsupport::FixedContent withFamily;
    withFamily.customFontFamilyName = "Inter";
    const auto family = provider(withFamily);
    FontInfo defaultFont;
    expectDecisions({{"the package's family", font, {}, c.font(textFont(defaultFont, "Inter"))}}, family);
    EXPECT_EQ(textFont(defaultFont, "Inter").size, 17);
    EXPECT_EQ(textFont(defaultFont, std::nullopt), Font::system(17));
}

TEST(FontModifiers, ImageScaleAndKeyboardType)
{
    const auto& c = content();
    const auto scale = [](const char* name) { return [name](ViewData& n) { n.setImageScale(name); }; };
    const auto scaled
        = [&](platform::ui::ImageScale value) { return c.environment<platform::ui::ImageScaleKey>(value); };
    const auto image = maker<ImageScaleModifier>();
    const auto keyboard = maker<TavosOnlyKeyboardTypeModifier>();
    expectDecisions(
        {
            {"no scale named", image, {}, scaled(platform::ui::ImageScale::medium)},
            {"large", image, scale("large"), scaled(platform::ui::ImageScale::large)},
            {"Large is no name", image, scale("Large"), scaled(platform::ui::ImageScale::medium)},
            {"a holding variation's scale", image, scale("large"), scaled(platform::ui::ImageScale::small), {},
                scale("small")},
            {"keyboard type", keyboard, [](ViewData& n) { n.setContent("anything"); }, c},
        },
        provider());
}
