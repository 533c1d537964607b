#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/ui/description/Binding.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/StandardViews.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/properties/BentoViewConfiguration.h"
#include "viewengine/tile/tests/TileTesting.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
namespace pui = platform::ui;
using pui::ViewHost;
using testsupport::ui::centerOf;
using tile::Journal;

namespace {

// Lets frame reports arrive and pressed looks settle (their animations run on the manual clock).
void settle(ViewHost& host)
{
    testsupport::ui::pumpUntilIdle(host);
    testsupport::ui::advanceClock(host, 1s);
}

// A page showing its tile node through the factory. Stack nodes are blocks named after their
// display names: accessories 300 x 40 (blue), tiles 140 x 100 (red), overlays 60 x 60 (black);
// an overlay keeps the presentation binding it is handed.
struct ViewPage : tile::Page {
    ViewPage()
    {
        auto made = std::make_shared<ViewBuilders>();
        registerTileViews(*made);
        made->set(FactoryView::vstackView, [binding = overlayBinding](const ViewArguments& arguments) {
            const std::string name = arguments.data->displayName();
            if (name.starts_with("Overlay"))
                return testsupport::ui::bodyView([binding, name](pui::BodyContext& context) {
                    *binding = context.environment<ViewPresentationBindingKey>();
                    return pui::View(pui::Color::black()).frame(60, 60).id(name);
                });
            const bool isTile = name.starts_with("Tile");
            return pui::View(isTile ? pui::Color::red() : pui::Color::blue())
                .frame(isTile ? 140 : 300, isTile ? 100 : 40)
                .id(name);
        });
        builders = std::move(made);
    }

    void configure(void (*change)(BentoViewConfiguration&))
    {
        BentoViewConfiguration configuration;
        change(configuration);
        node->setBentoViewConfiguration(configuration);
    }
    pui::View view(pui::LayoutDirection direction = pui::LayoutDirection::leftToRight,
        pui::ContentSizeCategory size = pui::ContentSizeCategory::large) const
    {
        return viewFactory(node, provider)
            .id("bento")
            .environment<CompositeSettingsKey>(settings)
            .environment<ViewBuildersKey>(builders)
            .environment<pui::LayoutDirectionKey>(direction)
            .environment<pui::SizeCategoryKey>(size);
    }

    // The view in a window of 800 x 600, laid out and its frames reported.
    std::unique_ptr<ViewHost> shown(pui::LayoutDirection direction = pui::LayoutDirection::leftToRight,
        pui::ContentSizeCategory size = pui::ContentSizeCategory::large) const
    {
        auto host = std::make_unique<ViewHost>(view(direction, size), pui::Size{800, 600});
        settle(*host);
        return host;
    }

    std::shared_ptr<pui::Binding<bool>> overlayBinding
        = std::make_shared<pui::Binding<bool>>(pui::Binding<bool>::constant(false));
    std::shared_ptr<const ViewBuilders> builders;
};

void tap(ViewHost& host, const std::string& id)
{
    const auto frame = host.frame(id);
    ASSERT_TRUE(frame) << id;
    testsupport::ui::tapAt(host, centerOf(*frame));
}

void sendPresentation(const ViewPage& page, bool isPresented)
{
    CompositeSettings::ViewPresentationMessage message;
    message.viewKey = page.node->statePropertyKey();
    message.info.isPresented = isPresented;
    page.settings->viewPresentationPublisher.send(message);
}

} // namespace

TEST(BentoViewTests, ATapExpandsAfterThePressedLooksTimeOrAtOnce)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    {
        ViewPage page;
        const auto shown = page.shown();
        ViewHost& host = *shown;
        tap(host, "Tile 1");
        EXPECT_TRUE(page.pages().empty());
        testsupport::ui::advanceClock(host, 149ms);
        EXPECT_TRUE(page.pages().empty());
        testsupport::ui::advanceClock(host, 1ms);
        EXPECT_EQ(page.pages(), std::vector<std::string>{"Overlay 1*"});
        EXPECT_TRUE(host.frame("Overlay 1"));
    }
    {
        ViewPage page;
        page.configure([](BentoViewConfiguration& c) { c.tileTapStateMinDuration = 0; });
        const auto shown = page.shown();
        ViewHost& host = *shown;
        tap(host, "Tile 3");
        EXPECT_EQ(page.pages(), std::vector<std::string>{"Overlay 3*"});
    }
}

TEST(BentoViewTests, TwoQuickTapsExpandBothInTapOrder)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    ViewPage page;
    const auto shown = page.shown();
    ViewHost& host = *shown;
    tap(host, "Tile 2");
    testsupport::ui::advanceClock(host, 50ms);
    tap(host, "Tile 1");
    testsupport::ui::advanceClock(host, 150ms);
    EXPECT_EQ(*page.journal,
        (Journal{"event Page Load previousPage=default", "selection Tile 2", "event Page Load previousPage=default",
            "selection Tile 1"}));
    EXPECT_EQ(page.pages(), std::vector<std::string>{"Overlay 1*"});
    EXPECT_FALSE(host.frame("Overlay 2"));
}

TEST(BentoViewTests, DisplacedTilesLeaveTheContainerOnTheSideAwayFromTheSelectedTile)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    for (const auto direction : {pui::LayoutDirection::leftToRight, pui::LayoutDirection::rightToLeft}) {
        const bool rtl = direction == pui::LayoutDirection::rightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ViewPage page;
        page.configure([](BentoViewConfiguration& c) { c.tileTapStateMinDuration = 0; });
        const auto shown = page.shown(direction);
        ViewHost& host = *shown;
        const auto container = *host.frame("bento");
        const auto before = *host.frame("Tile 2");
        const auto selected = *host.frame("Tile 1");
        EXPECT_EQ(before.minX() > selected.minX(), !rtl);
        tap(host, "Tile 1");
        settle(host);
        const auto after = *host.frame("Tile 2");
        if (rtl)
            EXPECT_DOUBLE_EQ(after.maxX(), container.minX() - 20);
        else
            EXPECT_DOUBLE_EQ(after.minX(), container.maxX() + 20);
        EXPECT_DOUBLE_EQ(host.frame("Tile 3")->minY(), container.maxY() + 20);
        // The top accessory moves up by its height; the first tile stays.
        EXPECT_DOUBLE_EQ(host.frame("Top")->minY(), container.minY() - 40);
        EXPECT_EQ(*host.frame("Tile 1"), selected);
        sendPresentation(page, false);
        settle(host);
        EXPECT_EQ(*host.frame("Tile 2"), before);
    }
}

TEST(BentoViewTests, TheTilesBecomeAScrollingRowOnlyBeyondTheCutOff)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    using S = pui::ContentSizeCategory;
    struct Case {
        std::optional<DynamicTypeSize> cutOff;
        S size;
        bool row;
    };
    const std::vector<Case> cases = {
        {std::nullopt, S::accessibilityExtraExtraExtraLarge, false},
        {DynamicTypeSize::large, S::large, false},
        {DynamicTypeSize::large, S::extraLarge, true},
        {DynamicTypeSize::large, S::accessibilityMedium, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        ViewPage page;
        BentoViewConfiguration configuration;
        configuration.largeContentSizeTreatmentCutOff = c.cutOff;
        page.node->setBentoViewConfiguration(configuration);
        const auto shown = page.shown(pui::LayoutDirection::leftToRight, c.size);
        ViewHost& host = *shown;
        const auto first = *host.frame("Tile 1");
        const auto third = *host.frame("Tile 3");
        EXPECT_EQ(third.minY() == first.minY(), c.row);
        EXPECT_EQ(third.minX() == first.maxX() + 20 + 140 + 20, c.row);
    }
}

TEST(BentoViewTests, TheOverlayCollapsesByWritingFalseAndPresentationActionsAimAtTheFirstTile)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    ViewPage page;
    page.configure([](BentoViewConfiguration& c) {
        c.tileTapStateMinDuration = 0;
        c.onCollapseActions = {controls::action("closed")};
    });
    const auto shown = page.shown();
    ViewHost& host = *shown;
    tap(host, "Tile 3");
    settle(host);
    ASSERT_TRUE(page.overlayBinding->get());
    page.overlayBinding->set(true);
    settle(host);
    EXPECT_EQ(page.pages(), std::vector<std::string>{"Overlay 3*"});

    // Presenting expands the first tile whatever is open; dismissing leaves the overlay's flag.
    sendPresentation(page, true);
    settle(host);
    EXPECT_EQ(page.pages(), std::vector<std::string>{"Overlay 1*"});
    EXPECT_EQ(page.selection(), "Tile 1");
    page.journal->clear();
    sendPresentation(page, false);
    settle(host);
    EXPECT_TRUE(page.pages().empty());
    EXPECT_TRUE(page.overlayBinding->get());
    EXPECT_FALSE(host.frame("Overlay 1"));
    // A dismissal with nothing open still collapses.
    sendPresentation(page, false);
    settle(host);
    EXPECT_EQ(*page.journal,
        (Journal{
            "event Page Load previousPage=Overlay 1", "selection ", "action closed", "selection ", "action closed"}));

    sendPresentation(page, true);
    settle(host);
    page.journal->clear();
    page.overlayBinding->set(false);
    settle(host);
    EXPECT_TRUE(page.pages().empty());
    EXPECT_FALSE(host.frame("Overlay 1"));
    EXPECT_EQ(*page.journal, (Journal{"event Page Load previousPage=Overlay 1", "selection ", "action closed"}));
}

TEST(BentoViewTests, RoundedTilesAreClippedExceptTheExpandedOne)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    ViewPage page;
    page.configure([](BentoViewConfiguration& c) {
        c.tileTapStateMinDuration = 0;
        c.fadeOutSelectedTilesOnExpand = false;
        c.moveOtherTilesOnExpand = false;
    });
    const auto shown = page.shown();
    ViewHost& host = *shown;
    const auto corner = [&](const std::string& id) {
        const auto frame = *host.frame(id);
        return host.render().pixel(static_cast<int>(frame.minX()) + 1, static_cast<int>(frame.minY()) + 1);
    };
    const auto inside = [&](const std::string& id) {
        const auto frame = *host.frame(id);
        return host.render().pixel(static_cast<int>(frame.maxX()) - 5, static_cast<int>(frame.midY()));
    };
    EXPECT_TRUE(testsupport::ui::sameColor(corner("Tile 1"), pui::Color::white()));
    EXPECT_TRUE(testsupport::ui::sameColor(inside("Tile 1"), pui::Color::red()));
    tap(host, "Tile 1");
    settle(host);
    EXPECT_TRUE(testsupport::ui::sameColor(corner("Tile 1"), pui::Color::red()));
    EXPECT_TRUE(testsupport::ui::sameColor(corner("Tile 2"), pui::Color::white()));
    EXPECT_TRUE(testsupport::ui::sameColor(inside("Tile 2"), pui::Color::red()));
}

TEST(BentoViewTests, HiddenAccessoriesLeaveTheLayoutWhileATileIsExpanded)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    for (const bool hides : {false, true}) {
        SCOPED_TRACE(hides);
        ViewPage page;
        BentoViewConfiguration configuration;
        configuration.tileTapStateMinDuration = 0;
        configuration.hidesAccessoriesOnExpand = hides;
        page.node->setBentoViewConfiguration(configuration);
        const auto shown = page.shown();
        ViewHost& host = *shown;
        // Two accessories of 40 and the grid: two rows of 100 with 20 between.
        EXPECT_DOUBLE_EQ(host.frame("bento")->height(), 40 + 220 + 40);
        tap(host, "Tile 1");
        settle(host);
        EXPECT_DOUBLE_EQ(host.frame("bento")->height(), hides ? 220 : 40 + 220 + 40);
        EXPECT_EQ(host.frame("Top").has_value(), !hides);
    }
}

TEST(BentoViewTests, AViewHandedAnotherNodeStartsCollapsedWithoutCollapsing)
{
    platform::ScopedClock clock(testsupport::ui::manualClock());
    ViewPage page;
    page.configure([](BentoViewConfiguration& c) { c.tileTapStateMinDuration = 0; });
    const auto shown = page.shown();
    ViewHost& host = *shown;
    tap(host, "Tile 2");
    settle(host);
    ASSERT_TRUE(host.frame("Overlay 2"));

    page.node = tile::tileNode();
    page.configure([](BentoViewConfiguration& c) { c.onCollapseActions = {controls::action("closed")}; });
    page.node->setUserEvents({controls::userEvent(UserEventTrigger::collapsed, "folded")});
    page.journal->clear();
    host.setRoot(page.view());
    settle(host);
    EXPECT_FALSE(host.frame("Overlay 2"));
    EXPECT_TRUE(page.journal->empty());
}
