// Tab and page-tab views of nodes on the real runtime: taps and drags at points, frames, the
// description and the events a tracker receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/AccessibilityTree.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/Event.h"
#include "viewengine/containers/VitraneScrollView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/PageTabInfo.h"

using namespace vitrane::ui;
using platform::ui::View;
namespace pui = platform::ui;
using testsupport::ui::centerOf;
using testsupport::ui::pumpUntilIdle;

namespace {

class RecordingTracker final : public EventTracker {
public:
    struct Tracked {
        std::string name;
        std::vector<EventValue> values;
    };
    void track(const Event& event) override { events.push_back({std::string(event.eventName()), event.eventValues()}); }
    std::vector<Tracked> events;
};

// Colour nodes become cells that fill what they are offered, with the node's view id.
std::shared_ptr<const ViewBuilders> cellBuilders()
{
    auto builders = std::make_shared<ViewBuilders>();
    registerScrollAndTabViews(*builders);
    builders->set(FactoryView::colorView,
        [](const ViewArguments& arguments) { return View(pui::Color::gray(0.5)).id(arguments.data->viewId()); });
    return builders;
}

std::shared_ptr<ViewData> containerNode(ViewType kind, int children)
{
    auto node = std::make_shared<ViewData>(kind);
    ViewDataList cells;
    for (int i = 0; i < children; ++i) {
        auto cell = std::make_shared<ViewData>(ViewType::color);
        cell->setViewId("cell" + std::to_string(i));
        cell->setContent("image." + std::to_string(i));
        cells.push_back(cell);
    }
    node->setViews(cells);
    return node;
}

View pageOf(const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& provider)
{
    return viewFactory(node, provider)
        .environment<ViewBuildersKey>(cellBuilders())
        .environment<CompositeSettingsKey>(CompositeSettings::make());
}

std::shared_ptr<testsupport::FixedContentProvider> tabContent()
{
    testsupport::FixedContent content;
    content.texts = {{"tabs.title", "Shop <b>now</b>"}};
    for (int i = 0; i < 3; ++i)
        content.images["image." + std::to_string(i)] = ContentImage::file("/missing/tab" + std::to_string(i) + ".png");
    content.accessibilityText = [](const ViewData& node, bool) {
        return node.viewType() == ViewType::tab ? std::string("Tabs") : std::string("a cell");
    };
    return testsupport::FixedContentProvider::make(content);
}

void collectButtons(const pui::AccessibilityNode& node, std::vector<pui::Rect>& frames)
{
    if (node.role == pui::AccessibilityRole::button)
        frames.push_back(node.frame);
    for (const auto& child : node.children)
        collectButtons(child, frames);
}

UserEvent event(std::string name, UserEventTrigger trigger)
{
    UserEvent made;
    made.eventType = "interaction";
    made.setEventName(std::move(name));
    made.eventTrigger = trigger;
    return made;
}

} // namespace

TEST(VitraneTabView, EveryItemShowsTheNodesTextOverItsChildsImage)
{
    auto node = containerNode(ViewType::tab, 3);
    node->setContent("tabs.title");
    node->setTabTitle("from the node");
    node->views()[1]->setTabTitle("from a child");
    pui::ViewHost host(pageOf(node, tabContent()), {300, 400});
    ASSERT_TRUE(pumpUntilIdle(host));
    const std::string description = host.description();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(description.find("/missing/tab" + std::to_string(i) + ".png"), std::string::npos) << description;
    }
    std::size_t titles = 0;
    for (auto at = description.find("Text(\"Shop <b>now</b>\")"); at != std::string::npos;
         at = description.find("Text(\"Shop <b>now</b>\")", at + 1))
        ++titles;
    EXPECT_EQ(titles, 3U) << description;
    EXPECT_EQ(description.find("from a child"), std::string::npos);
    EXPECT_NE(host.accessibilityTree().description().find("Tabs"), std::string::npos)
        << host.accessibilityTree().description();
    // The first child's page shows.
    EXPECT_TRUE(host.frame("cell0"));
    EXPECT_FALSE(host.frame("cell1"));
}

TEST(VitraneTabView, ATapOnAnItemRecordsTheFirstSelectionEventWithTheNodesTabTitle)
{
    struct Case {
        const char* name;
        std::vector<UserEvent> events;
        std::string tabTitle;
        std::vector<std::string> recorded;
        std::string recordedTitle;
    };
    const std::vector<Case> cases{
        {"the first of two",
            {event("tap", UserEventTrigger::tapped), event("first", UserEventTrigger::selected),
                event("second", UserEventTrigger::selected)},
            "Phones", {"first"}, "Phones"},
        {"no tab title", {event("only", UserEventTrigger::selected)}, "", {"only"}, ""},
        {"no selection event", {event("tap", UserEventTrigger::tapped)}, "Phones", {}, ""},
    };
    for (const Case& c : cases) {
        auto tracker = std::make_shared<RecordingTracker>();
        AnalyticsStub::shared().setTracker(tracker);
        auto node = containerNode(ViewType::tab, 3);
        node->setContent("tabs.title");
        node->setUserEvents(c.events);
        node->setTabTitle(c.tabTitle);
        pui::ViewHost host(pageOf(node, tabContent()), {300, 400});
        ASSERT_TRUE(pumpUntilIdle(host));
        std::vector<pui::Rect> items;
        collectButtons(host.accessibilityTree(), items);
        ASSERT_EQ(items.size(), 3U) << host.accessibilityTree().description();
        ASSERT_TRUE(host.tap(centerOf(items[2])));
        ASSERT_TRUE(pumpUntilIdle(host));
        // The tap chose the tab as well.
        EXPECT_TRUE(host.frame("cell2")) << c.name;
        std::vector<std::string> names;
        for (const auto& tracked : tracker->events) {
            if (tracked.name == "tap")
                continue; // the node's own tap event, which its common behaviour records
            names.push_back(tracked.name);
            const auto title = std::find_if(tracked.values.begin(), tracked.values.end(),
                [](const EventValue& value) { return value.name == "tabTitle"; });
            ASSERT_NE(title, tracked.values.end()) << c.name;
            EXPECT_EQ(title->value, c.recordedTitle) << c.name;
        }
        EXPECT_EQ(names, c.recorded) << c.name;
        AnalyticsStub::shared().setTracker(nullptr);
    }
}

TEST(VitraneTabView, WithoutChildrenTheContainerIsEmpty)
{
    pui::ViewHost host(pageOf(containerNode(ViewType::tab, 0), tabContent()), {300, 400});
    ASSERT_TRUE(pumpUntilIdle(host));
    const std::string description = host.description();
    EXPECT_NE(description.find("TabView"), std::string::npos) << description;
    EXPECT_EQ(description.find("Divider"), std::string::npos) << description;
}

TEST(PageTabView, ThreeChildrenStartOnTheFirstPageAndADragChoosesTheNext)
{
    for (bool pageTabInfo : {false, true}) {
        auto node = containerNode(ViewType::pageTabView, 3);
        if (pageTabInfo) {
            PageTabInfo info;
            info.pageControlBottomPadding = 40;
            node->setPageTabInfo(info);
        }
        pui::ViewHost host(pageOf(node, tabContent()).frame(200, 100), {200, 100});
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(host.frame("cell0")->minX(), 0) << pageTabInfo;
        for (int page = 1; page <= 2; ++page) {
            host.pointerDown({150, 50});
            host.pointerMove({100, 50});
            host.pointerMove({20, 50});
            host.pointerUp({20, 50});
            ASSERT_TRUE(pumpUntilIdle(host));
            EXPECT_EQ(host.frame("cell" + std::to_string(page))->minX(), 0) << pageTabInfo;
        }
        // The chosen page stays when the node changes.
        node->setDisplayName("renamed");
        ASSERT_TRUE(pumpUntilIdle(host));
        EXPECT_EQ(host.frame("cell2")->minX(), 0) << pageTabInfo;
    }
}

TEST(PageTabView, WithoutChildrenItShowsAnEmptyView)
{
    pui::ViewHost host(pageOf(containerNode(ViewType::pageTabView, 0), tabContent()), {200, 100});
    ASSERT_TRUE(pumpUntilIdle(host));
    const std::string description = host.description();
    EXPECT_EQ(description.find("PagedView"), std::string::npos) << description;
    EXPECT_NE(description.find("PageTabView"), std::string::npos) << description;
}
