#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "platform/ui/description/Modifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/properties/ImageOptions.h"

using namespace vitrane::ui;

TEST(NodeOptionsTests, APlainButtonIsAButtonWithoutPresentationFlags)
{
    EXPECT_FALSE(isPlainButton(ViewData(ViewType::text)));
    EXPECT_FALSE(isPlainButton(ViewData(ViewType::picker)));
    EXPECT_TRUE(isPlainButton(ViewData(ViewType::button)));
    const std::function<void(ViewData&)> flags[]
        = {[](ViewData& n) { n.setShowModal(true); }, [](ViewData& n) { n.setShowAlert(true); },
            [](ViewData& n) { n.setShowPopover(true); }, [](ViewData& n) { n.setOpenExternalApp(true); }};
    for (const auto& set : flags) {
        ViewData button(ViewType::button);
        set(button);
        EXPECT_FALSE(isPlainButton(button));
    }
}

TEST(NodeOptionsTests, MatchedGeometryTakesTheUnionOfTheNodesProperties)
{
    using M = MatchedGeometryProperty;
    using P = platform::ui::MatchedGeometryProperties;
    struct Case {
        std::set<M> properties;
        std::optional<P> expected;
    };
    const Case cases[] = {
        {{M::frame}, P::frame},
        {{M::position}, P::position},
        {{M::size}, P::size},
        {{M::frame, M::position}, P::frame},
        {{M::position, M::size}, P::frame},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        ViewData node;
        node.setMatchedGeometryProperties(c.properties);
        EXPECT_EQ(matchedGeometryEffectProperties(node), c.expected);
    }
}
