#include <gtest/gtest.h>

#include "platform/ui/description/Primitives.h"
#include "viewengine/modifiers/SpacingModifiers.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::EdgeInsets;

TEST(SpacingModifiers, DecideFromTheNodeItsVariationsAndItsStateProperty)
{
    const auto& c = content();
    const auto padding = maker<PaddingModifier>();
    const auto offset = maker<OffsetModifier>();
    const auto zIndex = maker<ZIndexModifier>();
    const auto safeArea = maker<IgnoreSafeAreaInsetModifier>();
    const auto priority = maker<LayoutPriorityModifier>();
    const auto aspect = maker<AspectRatioModifier>();
    const auto paddedBy = [](PaddingInfo p) { return [p](ViewData& n) { n.setPadding(p); }; };
    const auto offsetBy = [](double x, double y) { return [x, y](ViewData& n) { n.setOffset({x, y}); }; };
    const auto mode = [](const char* name) { return [name](ViewData& n) { n.setContentMode(name); }; };
    expectDecisions(
        {
            {"no padding", padding, {}, {}},
            {"all-around padding wins", padding, paddedBy({10, 20, 0, 0, 0}), c.padding(EdgeInsets::all(10))},
            {"state edge beside the node's", padding, paddedBy({0, 8, 0, 0, 0}), c.padding(EdgeInsets{8, 16, 0, 0}),
                [](ActionData& d) { d.padding.leading = 16; }},
            {"all-around padding ignores the state", padding, paddedBy({12, 0, 0, 0, 0}),
                c.padding(EdgeInsets::all(12)), [](ActionData& d) { d.padding.top = 3; }},
            {"state padding on a node without", padding, {}, c.padding(EdgeInsets{0, 0, 0, 12}),
                [](ActionData& d) { d.padding.trailing = 12; }},
            {"negative padding passes", padding, paddedBy({0, -4, 0, 0, 0}), c.padding(EdgeInsets{-4, 0, 0, 0})},
            {"a holding variation's padding", padding, {}, c.padding(EdgeInsets::all(6)), {},
                paddedBy({6, 0, 0, 0, 0})},

            {"no offset", offset, {}, {}},
            {"offset", offset, offsetBy(10, 20), c.offset(10, 20)},
            {"the appearance animation moves it", offset,
                [](ViewData& n) {
                    n.setOffset({30, 0});
                    n.modifyAnimationInfo([](AnimationInfo& a) { a.animateOnAppear = true; });
                },
                {}},
            {"state x over the node's y", offset, offsetBy(10, 20), c.offset(50, 20),
                [](ActionData& d) { d.offset.x = 50; }},
            {"a holding variation's offset", offset, {}, c.offset(5, 5), {}, offsetBy(5, 5)},

            {"z-index", zIndex, [](ViewData& n) { n.setZIndex(5); }, c.zIndex(5)},
            {"state z-index 0 leaves it out", zIndex, [](ViewData& n) { n.setZIndex(5); }, {},
                [](ActionData& d) { d.zIndex = 0; }},
            {"state z-index", zIndex, {}, c.zIndex(3), [](ActionData& d) { d.zIndex = 3; }},

            {"safe area respected", safeArea, {}, {}},
            {"safe area ignored", safeArea, [](ViewData& n) { n.setIgnoreSafeAreaInsets(true); }, c.ignoresSafeArea()},
            {"state respects the safe area", safeArea, [](ViewData& n) { n.setIgnoreSafeAreaInsets(true); }, {},
                [](ActionData& d) { d.ignoreSafeArea = false; }},

            {"no priority", priority, {}, {}},
            {"negative priority", priority, [](ViewData& n) { n.setLayoutPriority(-1); }, c.layoutPriority(-1)},

            {"content mode by default", aspect, {}, c.aspectRatio(std::nullopt, platform::ui::ContentMode::fit)},
            {"fill", aspect, mode("fill"), c.aspectRatio(std::nullopt, platform::ui::ContentMode::fill)},
            {"Fill is no name", aspect, mode("Fill"), c.aspectRatio(std::nullopt, platform::ui::ContentMode::fit)},
            {"none", aspect, mode("none"), c},
        },
        provider());
}
