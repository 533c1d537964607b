#include <gtest/gtest.h>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/modifiers/AppearanceModifiers.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::Angle;
using platform::ui::Color;
using platform::ui::UnitPoint;

namespace {

void animatesOnAppear(ViewData& node)
{
    node.modifyAnimationInfo([](AnimationInfo& a) { a.animateOnAppear = true; });
}

ShadowInfo shadowIn(ColorInfo color)
{
    ShadowInfo shadow;
    shadow.color = std::move(color);
    shadow.radius = 4;
    shadow.offset = {2, 3};
    return shadow;
}

} // namespace

TEST(AppearanceModifiers, DecideFromTheNodeItsVariationsAndItsStateProperty)
{
    const auto& c = content();
    const auto opacity = maker<OpacityModifier>();
    const auto scale = maker<ScaleEffectModifier>();
    const auto rotation = maker<RotationModifier>();
    const auto shadow = maker<ShadowModifier>();
    const auto disabled = maker<DisabledModifier>();
    const auto translucent = [](ViewData& n) { n.setOpacity(0.5); };
    const auto scaled = [](double factor, std::optional<UnitPointInfo> anchor = std::nullopt) {
        return [factor, anchor](ViewData& n) { n.setScaleInfo({factor, anchor}); };
    };
    const auto turned = [](double degrees) { return [degrees](ViewData& n) { n.setRotationAngle(degrees); }; };
    const auto unbound = ColorInfo("", 0, 0, 0, 1, "", ColorSelection::binding);
    const auto red = ColorInfo("", 1, 0, 0, 1, "", ColorSelection::rgb);
    const auto interactable = [](bool value) { return [value](ViewData& n) { n.setIsInteractable(value); }; };
    const double quarterTurn = 90 * 0.017453292519943295;
    expectDecisions(
        {
            {"opaque", opacity, {}, {}},
            {"translucent", opacity, translucent, c.opacity(0.5)},
            {"state opacity", opacity, translucent, c.opacity(0.2), [](ActionData& d) { d.opacity = 0.2; }},
            {"state back to opaque", opacity, translucent, {}, [](ActionData& d) { d.opacity = 1.0; }},
            {"faded in by its appearance animation", opacity,
                [&](ViewData& n) {
                    translucent(n);
                    animatesOnAppear(n);
                },
                {}, [](ActionData& d) { d.opacity = 0.2; }},

            {"state scale without a node scale", scale, {}, {}, [](ActionData& d) { d.scaleEffectValue = 2; }},
            {"an anchor alone", scale, scaled(1, UnitPointInfo::top), c.scaleEffect(1, UnitPoint::top())},
            {"scale about the centre", scale, scaled(1.5), c.scaleEffect(1.5, UnitPoint::center())},
            {"state scale", scale, scaled(1.5), c.scaleEffect(3, UnitPoint::center()),
                [](ActionData& d) { d.scaleEffectValue = 3; }},
            {"scaled in by its appearance animation", scale,
                [&](ViewData& n) {
                    scaled(1.5)(n);
                    animatesOnAppear(n);
                },
                {}},

            {"no rotation", rotation, {}, {}},
            {"a quarter turn", rotation, turned(90), c.rotationEffect(Angle::fromRadians(quarterTurn))},
            {"a holding variation's angle", rotation, turned(90),
                c.rotationEffect(Angle::fromRadians(45 * 0.017453292519943295)), {}, turned(45)},
            {"a variation at the default angle is passed over", rotation, turned(90),
                c.rotationEffect(Angle::fromRadians(quarterTurn)), {}, turned(0)},

            {"no shadow colour", shadow, {}, {}},
            {"a bound colour nobody knows", shadow, [&](ViewData& n) { n.setShadow(shadowIn(unbound)); }, {}},
            {"a shadow", shadow, [&](ViewData& n) { n.setShadow(shadowIn(red)); },
                c.shadow(Color::rgb(1, 0, 0), 4, 2, 3)},

            {"interactable", disabled, {}, {}},
            {"the disabled flag is not read", disabled, [](ViewData& n) { n.setDisabled(true); }, {}},
            {"not interactable", disabled, interactable(false), c.disabled(true)},
            {"state turns it off", disabled, interactable(true), c.disabled(true),
                [](ActionData& d) { d.isInteractable = false; }},
            {"state turns it on", disabled, interactable(false), {}, [](ActionData& d) { d.isInteractable = true; }},
        },
        provider());
}

TEST(AppearanceModifiers, RotationAndScaleTurnAndGrowTheDrawnView)
{
    // A 40 x 20 bar turned a quarter about its centre stands 20 x 40; scaled by 2 about its
    // top-leading corner it grows to the right and down.
    const auto turnedBar = node([](ViewData& n) { n.setRotationAngle(90); });
    const auto grownBar = node([](ViewData& n) { n.setScaleInfo({2, UnitPointInfo::topLeading}); });
    const auto bar = platform::ui::View(Color::rgb(0, 0, 1)).frame(40, 20);
    const auto provider = nodemodifiers::provider();
    platform::ui::ViewHost host(
        platform::ui::ZStack({
            RotationModifier(turnedBar, provider).body(bar.id("turned")).offset(-60, 0),
            ScaleEffectModifier(nullptr, grownBar, provider).body(bar.id("grown")).offset(60, 0),
        }),
        {300, 200});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    const auto turned = *host.presentedFrame("turned");
    EXPECT_NEAR(turned.size.width, 20, 0.01);
    EXPECT_NEAR(turned.size.height, 40, 0.01);
    EXPECT_EQ(host.presentedFrame("grown")->size, (platform::ui::Size{80, 40}));
    EXPECT_EQ(host.presentedFrame("grown")->origin, host.frame("grown")->origin);
    const auto pixels = host.render();
    EXPECT_TRUE(testsupport::ui::sameColor(pixels.pixel(90, 115), Color::rgb(0, 0, 1)))
        << "the turned bar reaches below its own frame";
}
