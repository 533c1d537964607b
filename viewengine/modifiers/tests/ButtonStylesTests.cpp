#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/time/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/modifiers/ButtonStyles.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ControlStyles.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using platform::ui::Color;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::advanceClock;
using testsupport::ui::pumpUntilIdle;

namespace {

std::shared_ptr<ViewData> buttonNode(const std::string& style, ButtonPressStyle pressStyle)
{
    auto node = std::make_shared<ViewData>(ViewType::button);
    node->setButtonStyle(style);
    node->setButtonPressStyle(pressStyle);
    return node;
}

// A 100-point red label on a button in the middle of a 200 x 200 window.
View redButton()
{
    return platform::ui::Button(View(Color::red()).frame(100, 100), [] {}).frame(200, 200);
}

// How wide the label is drawn across the middle of the window.
int drawnWidth(ViewHost& host)
{
    const auto bitmap = host.render();
    int width = 0;
    for (int x = 0; x < bitmap.width(); ++x) {
        const auto pixel = bitmap.pixel(x, 100);
        if (pixel.r > 0.9 && pixel.g < 0.5)
            ++width;
    }
    return width;
}

} // namespace

TEST(ButtonStyleForData, ExactPlatformNamesElseThePressStyle)
{
    struct Case {
        std::string buttonStyle;
        ButtonPressStyle pressStyle;
        std::string applied;
    };
    const Case cases[] = {
        {"plain", ButtonPressStyle::scale, "PlainButtonStyle"},
        {"bordered", ButtonPressStyle::none, "BorderedButtonStyle"},
        {"borderless", ButtonPressStyle::default_, "BorderlessButtonStyle"},
        {"link", ButtonPressStyle::default_, "LinkButtonStyle"},
        {"defaultType", ButtonPressStyle::scale, platform::ui::ButtonStyle::automatic()->name()},
        {"Plain", ButtonPressStyle::scale, "ScalingButtonStyle"},
        {"plain ", ButtonPressStyle::none, "QVDefaultButtonStyle"},
        {"", ButtonPressStyle::default_, "PlainButtonStyle"},
    };
    const auto provider = testsupport::FixedContentProvider::make();
    for (const auto& c : cases) {
        const auto node = buttonNode(c.buttonStyle, c.pressStyle);
        node->setButtonPressScale(0.8);
        node->setOpacity(0.4);
        const auto style = ButtonStyleForDataModifier(node, provider).buttonStyle();
        EXPECT_EQ(style->name(), c.applied) << '"' << c.buttonStyle << '"';
        if (const auto* scaling = dynamic_cast<const ScalingButtonStyle*>(style.get())) {
            EXPECT_EQ(scaling->scale(), 0.8);
            EXPECT_EQ(scaling->delayBetweenStateChange(), 0);
        }
        if (const auto* fixed = dynamic_cast<const QVDefaultButtonStyle*>(style.get())) {
            EXPECT_EQ(fixed->opacity(), 0.4);
        }
    }
}

TEST(ButtonStyleForData, TheStyleFollowsTheNode)
{
    const auto node = buttonNode("", ButtonPressStyle::default_);
    ViewHost host(buttonStyleForDataModifier(redButton(), node, testsupport::FixedContentProvider::make()), {200, 200});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_NE(host.description().find("PlainButtonStyle"), std::string::npos);
    node->setButtonStyle("link");
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_NE(host.description().find("LinkButtonStyle"), std::string::npos);
}

TEST(ButtonStyleForData, ScaleShrinksThePressedLabelAndNoneKeepsItsOpacity)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    const auto provider = testsupport::FixedContentProvider::make();

    const auto scaled = buttonNode("", ButtonPressStyle::scale);
    scaled->setButtonPressScale(0.9);
    ViewHost scaling(buttonStyleForDataModifier(redButton(), scaled, provider), {200, 200});
    ASSERT_TRUE(pumpUntilIdle(scaling));
    EXPECT_EQ(drawnWidth(scaling), 100);
    scaling.pointerDown({100, 100});
    ASSERT_TRUE(pumpUntilIdle(scaling));
    advanceClock(scaling, 1s);
    EXPECT_NEAR(drawnWidth(scaling), 90, 1);
    scaling.pointerUp({100, 100});
    ASSERT_TRUE(pumpUntilIdle(scaling));
    advanceClock(scaling, 1s);
    EXPECT_EQ(drawnWidth(scaling), 100);

    const auto fixed = buttonNode("", ButtonPressStyle::none);
    fixed->setOpacity(0.5);
    ViewHost still(buttonStyleForDataModifier(redButton(), fixed, provider), {200, 200});
    ASSERT_TRUE(pumpUntilIdle(still));
    const auto halfRed = still.render().pixel(100, 100);
    EXPECT_TRUE(testsupport::ui::sameColor(halfRed, {1, 0.5 + Color::red().g / 2, 0.5 + Color::red().b / 2}));
    still.pointerDown({100, 100});
    ASSERT_TRUE(pumpUntilIdle(still));
    advanceClock(still, 1s);
    EXPECT_TRUE(testsupport::ui::sameColor(still.render().pixel(100, 100), halfRed));
    still.pointerUp({100, 100});
}

TEST(ScalingButtonStyle, APressEasesInAndAReleaseHoldsBeforeEasingBack)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    ViewHost host(platform::ui::buttonStyle(redButton(), std::make_shared<ScalingButtonStyle>(0.5, 0.3)), {200, 200});
    ASSERT_TRUE(pumpUntilIdle(host));
    host.pointerDown({100, 100});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(drawnWidth(host), 100);
    advanceClock(host, 150ms);
    EXPECT_LT(drawnWidth(host), 99);
    EXPECT_GT(drawnWidth(host), 51);
    advanceClock(host, 200ms);
    EXPECT_NEAR(drawnWidth(host), 50, 1);

    host.pointerUp({100, 100});
    ASSERT_TRUE(pumpUntilIdle(host));
    advanceClock(host, 250ms);
    EXPECT_NEAR(drawnWidth(host), 50, 1) << "held for the delay";
    advanceClock(host, 200ms);
    EXPECT_LT(drawnWidth(host), 99);
    EXPECT_GT(drawnWidth(host), 51);
    advanceClock(host, 200ms);
    EXPECT_EQ(drawnWidth(host), 100);
}

TEST(ButtonStyleKind, OnlyTheExactNames)
{
    EXPECT_EQ(buttonStyleKind("defaultType"), ButtonStyleKind::defaultType);
    EXPECT_EQ(buttonStyleKind("borderless"), ButtonStyleKind::borderless);
    for (const char* other : {"", "Plain", "plain ", " link", "default"})
        EXPECT_EQ(buttonStyleKind(other), std::nullopt) << '"' << other << '"';
}
