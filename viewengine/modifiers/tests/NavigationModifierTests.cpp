#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/NavigationViewStyle.h"
#include "platform/ui/description/Primitives.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/engine/EngineGlobals.h"
#include "viewengine/modifiers/NavigationModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
using platform::ui::View;
namespace pui = platform::ui;

namespace {

class Host final : public ApplicationProxy {
public:
    explicit Host(RenderingMode mode)
        : mode_(mode)
    {
    }
    RenderingMode renderingMode() const override { return mode_; }

private:
    RenderingMode mode_;
};

// Installs a host proxy of the given mode for one test and puts the previous one back.
class RenderingModeScope {
public:
    explicit RenderingModeScope(RenderingMode mode)
        : previous_(Module::sharedApplicationProxy())
    {
        Module::setSharedApplicationProxy(std::make_shared<Host>(mode));
    }
    ~RenderingModeScope() { Module::setSharedApplicationProxy(previous_); }

private:
    std::shared_ptr<ApplicationProxy> previous_;
};

std::shared_ptr<ContentProvider> provider()
{
    testsupport::FixedContent content;
    content.texts = {{"title", "Welcome"}, {"promo", "Offers"}};
    return std::make_shared<testsupport::FixedContentProvider>(content);
}

std::shared_ptr<ViewData> navigationNode(std::string titleBinding, NavigationStyle style = NavigationStyle::default_)
{
    auto node = std::make_shared<ViewData>(ViewType::navigationView);
    NavigationInfo info;
    info.titleBindingIdentifier = std::move(titleBinding);
    info.viewStyle = style;
    info.barBackButtonHidden = true;
    node->setNavigationInfo(info);
    return node;
}

const View content = pui::Text("page");

} // namespace

TEST(NavigationModifiers, ThePlayerShowsTheBackButtonAndTakesTitlesFromStacks)
{
    RenderingModeScope app(RenderingMode::app);
    auto settings = CompositeSettings::make();
    // The node's own back-button flag plays no part.
    EXPECT_EQ(NavigationModifier(settings, navigationNode("title"), provider()).body(content).description(),
        content.navigationBarBackButtonHidden(false).description());

    const NavigationTitleModifier titled(navigationNode("title"), settings, provider());
    EXPECT_TRUE(titled.isApplicable());
    EXPECT_EQ(titled.body(content).description(), content.navigationTitle("Welcome").description());
    const NavigationTitleModifier untitled(navigationNode(""), settings, provider());
    EXPECT_FALSE(untitled.isApplicable());
    EXPECT_EQ(untitled.body(content).description(), content.description());

    // A variation binding another title while it holds.
    for (bool holds : {true, false}) {
        auto node = navigationNode("title");
        auto promo = navigationNode("promo");
        node->setVariations({ViewDataVariation("promo", holds ? Condition::any() : Condition::never(), promo)});
        EXPECT_EQ(NavigationTitleModifier(node, settings, provider()).body(content).description(),
            content.navigationTitle(holds ? "Offers" : "Welcome").description());
    }
}

TEST(NavigationModifiers, TheCanvasSetsTheTitleAndStyleOnTheNavigationViewOnly)
{
    RenderingModeScope canvas(RenderingMode::canvas);
    auto settings = CompositeSettings::make();
    struct Case {
        std::string titleBinding;
        NavigationStyle style;
        View expected;
    };
    const std::vector<Case> cases{
        {"title", NavigationStyle::default_,
            pui::navigationViewStyle(content.navigationTitle("Welcome"), pui::NavigationViewStyle::automatic)},
        {"", NavigationStyle::default_,
            pui::navigationViewStyle(content.navigationTitle(""), pui::NavigationViewStyle::automatic)},
        {"title", NavigationStyle::stack, content.navigationTitle("Welcome")},
        {"title", NavigationStyle::doubleColumn,
            pui::navigationViewStyle(content.navigationTitle("Welcome"), pui::NavigationViewStyle::doubleColumn)},
    };
    for (const Case& c : cases) {
        auto node = navigationNode(c.titleBinding, c.style);
        EXPECT_EQ(NavigationModifier(settings, node, provider()).body(content).description(), c.expected.description())
            << c.titleBinding << static_cast<int>(c.style);
        EXPECT_FALSE(NavigationTitleModifier(node, settings, provider()).isApplicable());
        EXPECT_EQ(
            NavigationTitleModifier(node, settings, provider()).body(content).description(), content.description());
    }
}
