#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "viewengine/modifiers/FontModifiers.h"
#include "viewengine/modifiers/ModifierShortcuts.h"
#include "viewengine/modifiers/ScrollModifiers.h"
#include "viewengine/modifiers/SpacingModifiers.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::View;

TEST(ModifierShortcuts, EachAppliesItsModifier)
{
    // One node that every modifier below has something to do for.
    auto data = node([](ViewData& n) {
        n.modifyFont([](FontInfo& f) { f.fontSize = 30; });
        n.setImageScale("large");
        n.setContentMode("fill");
        n.setScrollClipsContent(false);
        n.setScrollTargetBehavior(ScrollViewTargetBehavior::viewAligned);
    });
    const auto source = provider();
    using Shortcut = View (*)(const View&, std::shared_ptr<ViewData>, std::shared_ptr<ContentProvider>);
    struct Case {
        const char* name;
        Shortcut shortcut;
        Maker make;
    };
    const Case cases[] = {
        {"font", fontModifier, maker<FontModifier>()},
        {"image scale", imageScaleModifier, maker<ImageScaleModifier>()},
        {"aspect ratio", aspectRatioModifier, maker<AspectRatioModifier>()},
        {"scroll clip", scrollClipModifier, maker<ScrollClipModifier>()},
        {"scroll target", scrollTargetModifier, maker<ScrollTargetModifier>()},
        {"scroll target layout", scrollTargetLayoutModifier, maker<ScrollTargetLayoutModifier>()},
    };
    for (const auto& c : cases) {
        const auto shortcut = c.shortcut(content(), data, source).description();
        EXPECT_NE(shortcut, content().description()) << c.name;
        EXPECT_EQ(shortcut, c.make(nullptr, data, source)->body(content()).description()) << c.name;
    }
    EXPECT_EQ(tavosOnlyKeyboardTypeModifier(content(), data, source).description(), content().description());
}
