#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Primitives.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/BackgroundStyle.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/GradientInfo.h"
#include "viewengine/textviews/TextModifiers.h"
#include "viewengine/textviews/tests/TextViewTesting.h"

using namespace vitrane::ui;
using nodemodifiers::addVariation;
using nodemodifiers::content;
using nodemodifiers::Decision;
using nodemodifiers::maker;
using nodemodifiers::node;
using platform::ui::Color;
using platform::ui::ContentSizeCategory;
using platform::ui::View;
using textviews::ChangingProvider;
using textviews::hex;
using textviews::Page;

namespace {

ColorInfo bound(const std::string& binding)
{
    ColorInfo colour;
    colour.colorSelection = ColorSelection::binding;
    colour.bindingIdentifier = binding;
    return colour;
}

const Color red = Color::rgb(1, 0, 0);
const Color blue = Color::rgb(0, 0, 1);

const std::string longText = "Every phone comes with a charger and a case for the first year of use";

// A text node showing `text`, changed by `change`, on a page of `width` points.
Page textPage(const std::string& text, const std::function<void(ViewData&)>& change, double width = 300,
    platform::ui::EnvironmentValues environment = {}, const Page::Around& around = {})
{
    auto provider = std::make_shared<ChangingProvider>();
    provider->texts["copy"] = text;
    auto data = node([&](ViewData& n) {
        n.setContent("copy");
        n.setViewId("t");
        if (change)
            change(n);
    });
    return Page(data, provider, {width, 300}, std::move(environment), around);
}

bool isInk(const Color& colour)
{
    return colour.r < 0.7 || colour.g < 0.7 || colour.b < 0.7;
}

// The leftmost ink of the text's last line, from the text's leading edge.
double lastLineIndent(Page& page)
{
    const auto frame = *page.frame("t");
    const auto pixels = page.host.render();
    const int bottom = static_cast<int>(frame.origin.y + frame.size.height);
    const int top = static_cast<int>(frame.origin.y + frame.size.height * 0.6);
    for (int x = static_cast<int>(frame.origin.x); x < static_cast<int>(frame.origin.x + frame.size.width); ++x)
        for (int y = top; y < bottom; ++y)
            if (isInk(pixels.pixel(x, y)))
                return x - frame.origin.x;
    return -1;
}

// Whether the text's ink has this colour somewhere.
bool inkOf(Page& page, const Color& colour)
{
    const auto frame = *page.frame("t");
    const auto pixels = page.host.render();
    for (int x = static_cast<int>(frame.origin.x); x < static_cast<int>(frame.origin.x + frame.size.width); ++x)
        for (int y = static_cast<int>(frame.origin.y); y < static_cast<int>(frame.origin.y + frame.size.height); ++y)
            if (testsupport::ui::sameColor(pixels.pixel(x, y), colour, 0.1))
                return true;
    return false;
}

} // namespace

TEST(TextModifiers, WhatEachModifierMakesOfTheText)
{
    const auto text = content();
    const auto unresolved = [](ViewData& n) { n.setColor(bound("nowhere")); };
    GradientInfo redToBlue;
    redToBlue.startColor = hex("FF0000");
    redToBlue.endColor = hex("0000FF");
    const std::vector<Decision> decisions{
        {"no line limit", maker<LineLimitModifier>(), {}, text.lineLimit(std::nullopt)},
        {"line limit 0", maker<LineLimitModifier>(), [](ViewData& n) { n.setLineLimit(0); },
            text.lineLimit(std::nullopt)},
        {"line limit 3", maker<LineLimitModifier>(), [](ViewData& n) { n.setLineLimit(3); }, text.lineLimit(3)},
        {"no spacing", maker<LineSpacingModifier>(), {}, std::nullopt},
        {"negative spacing", maker<LineSpacingModifier>(), [](ViewData& n) { n.setLineSpacing(-2); },
            text.lineSpacing(-2)},
        {"spacing in a variation", maker<LineSpacingModifier>(), {}, text.lineSpacing(4), {},
            [](ViewData& n) { n.setLineSpacing(4); }},
        {"default scale factor", maker<MinimumScaleFactorModifier>(), {}, std::nullopt},
        {"scale factor 0", maker<MinimumScaleFactorModifier>(), [](ViewData& n) { n.setTextMinimumScaleFactor(0); },
            text.minimumScaleFactor(0)},
        {"default colours", maker<TextColorModifier>(), {}, std::nullopt},
        {"gradient style without one", maker<TextColorModifier>(),
            [](ViewData& n) {
                n.setForegroundStyle(ForegroundStyle::linearGradient);
                n.setTextColor(hex("00FF00"));
            },
            text},
        {"gradient style", maker<TextColorModifier>(),
            [&](ViewData& n) {
                n.setForegroundStyle(ForegroundStyle::linearGradient);
                n.setGradient(redToBlue);
            },
            text.foregroundStyle(platform::ui::LinearGradient{
                {{{red, 0}, {blue, 1}}}, platform::ui::UnitPoint::leading(), platform::ui::UnitPoint::trailing()})},
        {"default background", maker<TextBackgroundColorModifier>(), {}, std::nullopt},
        {"unresolved background colour", maker<TextBackgroundColorModifier>(), unresolved, text},
        {"image style without an image", maker<TextBackgroundColorModifier>(),
            [](ViewData& n) { n.setBackgroundStyle(BackgroundStyle::image); }, text.background(View())},
    };
    nodemodifiers::expectDecisions(decisions, nodemodifiers::provider());
}

TEST(TextModifiers, LineLimitsCountLines)
{
    const auto heightWith = [](std::int64_t limit) {
        auto page = textPage(
            longText, [&](ViewData& n) { n.setLineLimit(limit); }, 120);
        return page.frame("t")->size.height;
    };
    const double one = heightWith(1), three = heightWith(3), none = heightWith(0);
    EXPECT_NEAR(three, 3 * one, one * 0.5);
    EXPECT_GT(none, three + one * 0.5);
}

TEST(TextModifiers, CentredLinesAndTheAccessibilityAlignment)
{
    const auto indentWith
        = [](TextAlignmentOption alignment, TextAlignmentOption accessibilityAlignment, ContentSizeCategory size) {
              auto page = textPage(
                  "Phones and watches<br>at",
                  [&](ViewData& n) {
                      n.setMultiTextAlignment(alignment);
                      n.setAccessibilityMultiTextAlignment(accessibilityAlignment);
                      n.setUseAXTextAlignmentForSizeCategoriesLargerThan(ContentSizeCategory::large);
                  },
                  400, platform::ui::EnvironmentValues().with<platform::ui::SizeCategoryKey>(size));
              return lastLineIndent(page);
          };
    using T = TextAlignmentOption;
    const double leading = indentWith(T::leading, T::leading, ContentSizeCategory::large);
    EXPECT_GT(indentWith(T::center, T::leading, ContentSizeCategory::large), leading + 10);
    EXPECT_LE(indentWith(T::center, T::leading, ContentSizeCategory::accessibilityMedium), leading + 2);
    EXPECT_GT(indentWith(T::leading, T::center, ContentSizeCategory::accessibilityMedium), leading + 10);
}

TEST(TextModifiers, ZeroKerningInAVariationKeepsTheNodesKerning)
{
    const auto widthWith = [](double kerning, bool variation) {
        auto page = textPage("Kerning", [&](ViewData& n) {
            n.setKerning(kerning);
            if (variation)
                addVariation(n, [](ViewData& v) { v.setKerning(0); });
        });
        return page.frame("t")->size.width;
    };
    EXPECT_EQ(widthWith(2, true), widthWith(2, false));
    EXPECT_GT(widthWith(2, true), widthWith(0, false) + 6);
}

TEST(TextModifiers, TextColoursAgainstTheInheritedOne)
{
    // The text sits in a view that colours its content red.
    const auto inkWith = [](const std::function<void(ViewData&)>& change, const Color& colour) {
        auto page = textPage("Colours", change, 300, {}, [](const View& text) { return text.foregroundColor(red); });
        return inkOf(page, colour);
    };
    EXPECT_TRUE(inkWith({}, red));
    // A gradient style without a gradient leaves the inherited colour.
    EXPECT_TRUE(inkWith(
        [](ViewData& n) {
            n.setForegroundStyle(ForegroundStyle::linearGradient);
            n.setTextColor(hex("0000FF"));
        },
        red));
    // A node that sets only a gradient takes its text colour: the default one.
    GradientInfo gradient;
    gradient.startColor = hex("00FF00");
    const auto onlyGradient = [&](ViewData& n) { n.setGradient(gradient); };
    EXPECT_FALSE(inkWith(onlyGradient, red));
    EXPECT_TRUE(inkWith(onlyGradient, Color::black()));
}

TEST(TextModifiers, BackgroundsFillTheTextsFrame)
{
    const auto cornerWith = [](const std::function<void(ViewData&)>& change) {
        auto page = textPage("Background", change);
        const auto frame = *page.frame("t");
        return page.host.render().pixel(static_cast<int>(frame.origin.x) + 1, static_cast<int>(frame.origin.y) + 1);
    };
    EXPECT_TRUE(testsupport::ui::sameColor(cornerWith([](ViewData& n) {
        n.setBackgroundStyle(BackgroundStyle::capsule);
        n.setColor(hex("0000FF"));
    }),
        blue));
    EXPECT_TRUE(
        testsupport::ui::sameColor(cornerWith([](ViewData& n) { n.setColor(bound("nowhere")); }), Color::white()));
}
