// Scroll views of nodes on the real runtime: wheel scrolling at points, frames, what the children
// are handed, and the actions the page's store hears.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/containers/VitraneScrollView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/UnitPointInfo.h"

using namespace vitrane::ui;
using platform::ui::Point;
using platform::ui::View;
namespace pui = platform::ui;
using Direction = ParentVerticalScrollDirection;
using testsupport::ui::bodyView;
using testsupport::ui::pumpUntilIdle;

namespace {

Action offsetAction(const std::string& key, std::optional<double> x, std::optional<double> y)
{
    Action action;
    action.action = Action::ActionType::resetSelection;
    action.key = key;
    action.scrollOffsetX = x;
    action.scrollOffsetY = y;
    return action;
}

} // namespace

TEST(VitraneScrollView, TheDirectionFollowsTheNewYAgainstTheLastOne)
{
    struct Case {
        double previous;
        double y;
        Direction before;
        Direction after;
    };
    const std::vector<Case> cases{
        {-5, -10, Direction::origin, Direction::up},
        {-20, -10, Direction::up, Direction::down},
        {-10, -10, Direction::down, Direction::down},
        {-50, -9.5, Direction::down, Direction::origin},
        {-50, 30, Direction::up, Direction::origin},
    };
    for (const Case& c : cases) {
        VitraneScrollView::Model model;
        model.localScrollOffset = {0, c.previous};
        model.currentVerticalScrollDirection.set(c.before);
        model.updateVerticalDirection(c.y);
        EXPECT_EQ(model.currentVerticalScrollDirection.get(), c.after) << c.previous << " -> " << c.y;
    }
}

TEST(VitraneScrollView, AnActionRunsWhenAMoveCrossesItsOffsets)
{
    struct Case {
        std::optional<double> x;
        std::optional<double> y;
        Point from;
        Point to;
        bool crossed;
    };
    const std::vector<Case> cases{
        {std::nullopt, 100, {0, 90}, {0, 120}, true},
        {std::nullopt, 100, {0, 120}, {0, 90}, true},
        {std::nullopt, 100, {0, 90}, {0, 100}, true},
        {std::nullopt, 100, {0, 101}, {0, 120}, false},
        {100, std::nullopt, {100, 0}, {120, 0}, true},
        {100, std::nullopt, {100, 0}, {80, 0}, false},
        {100, std::nullopt, {120, 0}, {100, 0}, false},
        {100, std::nullopt, {120, 0}, {90, 0}, true},
        // Both offsets: both tests in the same move.
        {100, 100, {90, 90}, {120, 120}, true},
        {100, 100, {90, 90}, {120, 95}, false},
        {100, 100, {90, 90}, {95, 120}, false},
        // Neither: every move.
        {std::nullopt, std::nullopt, {0, 0}, {0, -1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VitraneScrollView::isCrossed(offsetAction("a", c.x, c.y), c.from, c.to), c.crossed)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }

    // A repeated origin only updates the direction.
    VitraneScrollView::Model model;
    model.scrollActions = {offsetAction("every move", std::nullopt, std::nullopt)};
    EXPECT_EQ(model.updateScrollOffset({0, -30}).size(), 1U);
    model.currentVerticalScrollDirection.set(Direction::down);
    EXPECT_TRUE(model.updateScrollOffset({0, -30}).empty());
    EXPECT_EQ(model.currentVerticalScrollDirection.get(), Direction::down);
    EXPECT_EQ(model.localScrollOffset, (Point{0, -30}));
}

namespace {

// What the children of the scroll view under test were handed, by view id.
struct Seen {
    std::map<std::string, Direction> direction;
    std::map<std::string, std::shared_ptr<ContentProvider>> provider;
    std::map<std::string, pui::Binding<Direction>> binding;
    pui::Size cellSize{200, 100};
};

// Builders with the engine's scroll views and, for colour nodes, a cell (200 x 100 unless told) that records
// what it is handed.
std::shared_ptr<const ViewBuilders> recordingBuilders(const std::shared_ptr<Seen>& seen)
{
    auto builders = std::make_shared<ViewBuilders>();
    registerScrollAndTabViews(*builders);
    builders->set(FactoryView::colorView, [seen](const ViewArguments& arguments) {
        return bodyView([seen, node = arguments.data, provider = arguments.contentProvider](pui::BodyContext& context) {
            auto direction = context.environment<ParentVerticalScrollDirectionKey>();
            if (direction.changes())
                context.dependOn(direction.changes());
            seen->direction[node->viewId()] = direction.get();
            seen->provider[node->viewId()] = provider;
            seen->binding.insert_or_assign(node->viewId(), direction);
            return View(pui::Color::gray(0.5)).frame(seen->cellSize.width, seen->cellSize.height).id(node->viewId());
        });
    });
    return builders;
}

std::shared_ptr<ViewData> scrollNode(int children)
{
    auto node = std::make_shared<ViewData>(ViewType::scrollView);
    ViewDataList cells;
    for (int i = 0; i < children; ++i) {
        auto cell = std::make_shared<ViewData>(ViewType::color);
        cell->setViewId("cell" + std::to_string(i));
        cells.push_back(cell);
    }
    node->setViews(cells);
    return node;
}

struct Page {
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    std::vector<std::string> performed;
    platform::AnyCancellable subscription;

    Page()
    {
        testsupport::FixedContent content;
        content.productIdentifier = "product-7";
        provider = testsupport::FixedContentProvider::make(content);
        subscription = settings->resetSelectionPublisher.sink(
            [this](const CompositeSettings::SelectionMessage& message) { performed.push_back(message.viewKey); });
    }

    // The node's view in a 200 x 300 window, shown while `shown` says so (always without one).
    View view(const std::shared_ptr<ViewData>& node, std::shared_ptr<std::optional<pui::State<bool>>> shown = {})
    {
        View scroll = viewFactory(node, provider).environment<ViewBuildersKey>(recordingBuilders(seen));
        View root = scroll;
        if (shown) {
            root = bodyView([scroll, shown](pui::BodyContext& context) {
                auto flag = context.state<bool>(true);
                *shown = flag;
                return *flag ? scroll : View(pui::EmptyView());
            });
        }
        return root.environment<CompositeSettingsKey>(settings).frame(200, 300, pui::Alignment::top());
    }
};

} // namespace

TEST(VitraneScrollView, ScrollActionsRunInScrollOrderWithTheActionsOfTheLastShowing)
{
    Page page;
    auto node = scrollNode(8);
    node->setScrollActions({offsetAction("past 40", std::nullopt, -40), offsetAction("past 90", std::nullopt, -90),
        offsetAction("sideways", 10, std::nullopt)});
    auto shown = std::make_shared<std::optional<pui::State<bool>>>();
    pui::ViewHost host(page.view(node, shown), {200, 300});
    ASSERT_TRUE(pumpUntilIdle(host));

    // Two moves before the main queue runs: their actions run in the order of the moves.
    ASSERT_TRUE(host.scroll({100, 150}, 0, 50));
    ASSERT_TRUE(host.scroll({100, 150}, 0, 50));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.performed, (std::vector<std::string>{"past 40", "past 90"}));
    EXPECT_EQ(host.frame("cell1")->minY(), 0);

    // New actions wait for the next showing.
    node->setScrollActions({offsetAction("back past 20", std::nullopt, -20)});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.scroll({100, 150}, 0, -100));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.performed, (std::vector<std::string>{"past 40", "past 90", "past 40", "past 90"}));

    (**shown).set(false);
    ASSERT_TRUE(pumpUntilIdle(host));
    (**shown).set(true);
    ASSERT_TRUE(pumpUntilIdle(host));
    page.performed.clear();
    ASSERT_TRUE(host.scroll({100, 150}, 0, 30));
    ASSERT_TRUE(host.scroll({100, 150}, 0, -30));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.performed, (std::vector<std::string>{"back past 20", "back past 20"}));
}

TEST(VitraneScrollView, ChildrenShareTheDirectionAndSeeTheNodesProductOnly)
{
    Page page;
    auto node = scrollNode(8);
    pui::ViewHost host(page.view(node), {200, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.seen->direction.at("cell0"), Direction::origin);
    const auto& scoped = page.seen->provider.at("cell0");
    ASSERT_NE(scoped, page.provider);
    EXPECT_EQ(scoped->contentConfiguration().productIdentifier, "product-7");
    EXPECT_FALSE(scoped->contentConfiguration().itemIdentifier);

    ASSERT_TRUE(host.scroll({100, 150}, 0, 60));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.seen->direction.at("cell1"), Direction::up);
    ASSERT_TRUE(host.scroll({100, 150}, 0, -20));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.seen->direction.at("cell1"), Direction::down);
    // A child writes the direction for all of them.
    page.seen->binding.at("cell2").set(Direction::up);
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.seen->direction.at("cell1"), Direction::up);
    ASSERT_TRUE(host.scroll({100, 150}, 0, -40));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(page.seen->direction.at("cell1"), Direction::origin);
}

TEST(VitraneScrollView, OnlyARequestForItsOwnKeyWithAnIdScrollsIt)
{
    for (bool legacy : {false, true}) {
        Page page;
        auto node = scrollNode(8);
        node->setIsAutoScrollable(true);
        node->setIsLegacyScroll(legacy);
        pui::ViewHost host(page.view(node), {200, 300});
        ASSERT_TRUE(pumpUntilIdle(host));
        const auto request = [&](std::string key, std::string id) {
            CompositeSettings::ScrollToViewMessage message{std::move(key), {}};
            message.info.scrollToViewId = std::move(id);
            message.info.anchor = UnitPointInfo::top;
            message.info.animationInfo.animationType = AnimationInfo::AnimationType::none;
            page.settings->scrollToViewPublisher.send(message);
            return pumpUntilIdle(host);
        };
        ASSERT_TRUE(request("another.key", "cell5"));
        ASSERT_TRUE(request(node->statePropertyKey(), ""));
        EXPECT_EQ(host.frame("cell0")->minY(), 0) << legacy;
        ASSERT_TRUE(request(node->statePropertyKey(), "cell5"));
        EXPECT_EQ(host.frame("cell5")->minY(), legacy ? 540 : 0) << legacy;
    }
}

TEST(VitraneScrollView, TheLegacyModeIsAPlainScrollContainer)
{
    Page page;
    auto node = scrollNode(8);
    node->setIsLegacyScroll(true);
    node->setShowsIndicators(false);
    node->setScrollActions({offsetAction("every move", std::nullopt, std::nullopt)});
    pui::ViewHost host(page.view(node), {200, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    ASSERT_TRUE(host.scroll({100, 150}, 0, 60));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_EQ(host.frame("cell0")->minY(), -60);
    EXPECT_TRUE(page.performed.empty());
    EXPECT_EQ(page.seen->direction.at("cell1"), Direction::noParentScrollView);
    EXPECT_EQ(page.seen->provider.at("cell0"), page.provider);
    // Children sit apart by the default spacing; indicators show whatever the node says.
    EXPECT_EQ(host.frame("cell1")->minY() - host.frame("cell0")->maxY(), 8);
    const std::string description = host.description();
    EXPECT_NE(description.find("LegacyScrollView"), std::string::npos) << description;
    EXPECT_NE(description.find("showsIndicators: true"), std::string::npos) << description;
}

TEST(VitraneScrollView, AnEmptyStandardViewScrollsNothingAndShowsIndicators)
{
    Page page;
    auto node = scrollNode(0);
    node->setShowsIndicators(false);
    node->setScrollActions({offsetAction("every move", std::nullopt, std::nullopt)});
    pui::ViewHost host(page.view(node), {200, 300});
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_FALSE(host.scroll({100, 150}, 0, 60));
    ASSERT_TRUE(pumpUntilIdle(host));
    EXPECT_TRUE(page.performed.empty());
    const std::string description = host.description();
    EXPECT_NE(description.find("ScrollView(vertical, showsIndicators: true)"), std::string::npos) << description;
    EXPECT_EQ(description.find("LegacyScrollView"), std::string::npos) << description;
}

TEST(VitraneScrollView, TheOriginIsTheTopOfTheContentCentredAcrossIt)
{
    // Which of the actions at these x offsets a move crosses pins the origin's x before and after.
    struct Case {
        std::string axis;
        pui::Size cell;
        double dx;
        double dy;
        std::vector<double> thresholds;
        std::vector<std::string> crossed;
    };
    const std::vector<Case> cases{
        // 1000 wide in 200: x goes from 500 to 400 and back.
        {"horizontal", {1000, 100}, 100, 0, {400, 401, 450, 499.5, 500, 501}, {"401", "450", "499.5"}},
        {"horizontal", {1000, 100}, -100, 0, {400, 401, 450, 499.5, 500, 501}, {"400", "401", "450", "499.5", "500"}},
        // Scrolling down keeps x at the middle of the 200-wide content; an action at exactly that x
        // counts on every move.
        {"vertical", {200, 100}, 0, 50, {99.5, 100, 100.5}, {"100"}},
    };
    for (const Case& c : cases) {
        Page page;
        page.seen->cellSize = c.cell;
        auto node = scrollNode(c.axis == "vertical" ? 8 : 1);
        node->setScrollDirection(c.axis);
        std::vector<Action> actions;
        for (double threshold : c.thresholds) {
            std::ostringstream name;
            name << threshold;
            actions.push_back(offsetAction(name.str(), threshold, std::nullopt));
        }
        node->setScrollActions(actions);
        pui::ViewHost host(page.view(node), {200, 300});
        ASSERT_TRUE(pumpUntilIdle(host));
        if (c.dx < 0) {
            ASSERT_TRUE(host.scroll({100, 150}, -c.dx, 0));
            ASSERT_TRUE(pumpUntilIdle(host));
            page.performed.clear();
        }
        ASSERT_TRUE(host.scroll({100, 150}, c.dx, c.dy)) << c.axis;
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(page.performed, c.crossed) << c.axis << " by " << c.dx << "," << c.dy;
    }
}
