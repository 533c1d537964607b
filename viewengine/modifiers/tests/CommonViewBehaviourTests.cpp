#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/ViewBoundsPreference.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::ViewHost;

namespace {

// A shown view of the node with the common behaviour, counting the node's announcements.
struct Shown {
    explicit Shown(std::shared_ptr<ViewData> data)
        : node(std::move(data))
        , settings(CompositeSettings::make())
        , host(applyCommonViewBehaviour(content(), node, provider(), settings), {100, 40})
    {
        host.render();
        cancellable = node->objectWillChange().sink([this](const auto&) { ++announcements; });
    }
    // Runs `cause`, then a marker post that announces the node once; returns the announcements
    // the cause made, so that "none" is seen without waiting.
    int announcementsOf(const std::function<void()>& cause)
    {
        announcements = 0;
        cause();
        settings->propertyActionPublisher.send("marker");
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return marker; }));
        return announcements - 1;
    }

    std::shared_ptr<ViewData> node;
    std::shared_ptr<CompositeSettings> settings;
    ViewHost host;
    int announcements = 0;
    bool marker = false;
    platform::AnyCancellable cancellable;
};

// The view a node's view kind would build: it reads the node, so the node's announcements evaluate
// it again; it counts its evaluations.
struct CountedNodeView final : platform::ui::Component {
    CountedNodeView(std::shared_ptr<ViewData> data, int* evaluations)
        : node(std::move(data))
        , evaluations(evaluations)
    {
    }
    platform::ui::View body(platform::ui::BodyContext& context) const override
    {
        context.dependOn(platform::ui::observing(*node));
        ++*evaluations;
        return platform::ui::Text(node->name()).frame(40, 20);
    }
    std::shared_ptr<ViewData> node;
    int* evaluations;
};

void post(const char* name, platform::AnyObject object)
{
    platform::NotificationCenter::defaultCenter().post(name, std::move(object));
}

} // namespace

TEST(CommonViewBehaviour, NodeAnnouncesForTheUpdatesThatConcernIt)
{
    const std::string environment(ContentProviderUpdateInfo::environmentProviderIdentifier);
    auto data = node([&](ViewData& n) {
        n.setObservedProperty("marker");
        n.setCustomContentProviders({"shop", environment});
        auto config = n.bindingConfiguration();
        config.productProviderIdentifier = "product";
        n.setBindingConfiguration(config);
    });
    Shown shown(data);
    shown.cancellable = data->objectWillChange().sink([&](const auto&) {
        ++shown.announcements;
        shown.marker = true;
    });
    using Info = ContentProviderUpdateInfo;
    struct Case {
        const char* name;
        std::function<void()> cause;
        int announcements;
    };
    const Case cases[] = {
        {"its custom provider",
            [] {
                post(customContentUpdatedNotification, platform::AnyObject::value(Info{"shop", {}}));
            },
            1},
        {"a foreign provider",
            [] {
                post(customContentUpdatedNotification, platform::AnyObject::value(Info{"other", {}}));
            },
            0},
        {"a text object",
            [] { post(customContentUpdatedNotification, platform::AnyObject::value(std::string("shop"))); }, 0},
        {"environment listed and concerned",
            [&] {
                post(customContentUpdatedNotification, platform::AnyObject::value(Info{environment, {}}));
            },
            2},
        {"its product provider",
            [] { post(contentProviderUpdatedNotification, platform::AnyObject::value(std::string("product"))); }, 1},
        {"another product provider",
            [] { post(contentProviderUpdatedNotification, platform::AnyObject::value(std::string("x"))); }, 0},
        {"another observed property", [&] { shown.settings->propertyActionPublisher.send("other"); }, 0},
    };
    for (const auto& c : cases) {
        shown.marker = false;
        EXPECT_EQ(shown.announcementsOf(c.cause), c.announcements) << c.name;
    }
}

TEST(CommonViewBehaviour, PageStateAssignsTheRecordAndBlocksEvents)
{
    auto data = node([](ViewData& n) { n.setViewTags({"tag"}); });
    Shown shown(data);
    auto record = std::make_shared<StateProperty>();
    record->data.eventToEnable = "both";
    record->data.eventToDisable = "both";
    shown.settings->actionPublisher.send(StateProperties{{"tag", record}});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return data->property() == record; }));
    EXPECT_TRUE(AnalyticsStub::shared().isBlocked("both"));
    AnalyticsStub::shared().enableEvent("both");
}

// The nodes of a page share their connections to the sources: a value reaches every node shown on
// that page, none on another page, and none whose view is gone (most of a page's nodes leaving
// first, so that the page's list closes its gaps).
TEST(CommonViewBehaviour, ReactionsReachTheShownNodesOfTheirPageOnly)
{
    const auto first = CompositeSettings::make();
    const auto second = CompositeSettings::make();
    std::vector<std::shared_ptr<ViewData>> nodes;
    std::vector<int> announcements;
    std::vector<platform::AnyCancellable> counters;
    for (int i = 0; i < 5; ++i) {
        nodes.push_back(node([](ViewData& n) { n.setObservedProperty("watched"); }));
        announcements.push_back(0);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        counters.push_back(nodes[i]->objectWillChange().sink([&announcements, i](const auto&) { ++announcements[i]; }));
    auto shownOn = [&](std::size_t from, std::size_t to, const std::shared_ptr<CompositeSettings>& settings) {
        std::vector<platform::ui::View> views;
        for (std::size_t i = from; i < to; ++i)
            views.push_back(applyCommonViewBehaviour(platform::ui::Text("node"), nodes[i], provider(), settings));
        auto host = std::make_unique<ViewHost>(platform::ui::VStack(std::move(views)), platform::ui::Size{100, 200});
        host->render();
        return host;
    };
    auto firstPage = shownOn(0, 4, first);
    auto leaving = shownOn(4, 5, second);
    auto secondPage = shownOn(4, 5, second);
    leaving.reset();
    // Each page's value, then a marker heard by the last node: what was sent before it has arrived.
    auto heardAfter = [&](bool toFirst) {
        announcements.assign(announcements.size(), 0);
        if (toFirst)
            first->propertyActionPublisher.send("watched");
        second->propertyActionPublisher.send("watched");
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return announcements[4] > 0; }));
        return announcements;
    };
    // The node shown twice on the second page hears once: its first view has gone.
    EXPECT_EQ(heardAfter(true), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(heardAfter(false), (std::vector<int>{0, 0, 0, 0, 1}));
    firstPage.reset();
    EXPECT_EQ(heardAfter(true), (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST(CommonViewBehaviour, ParentReadsTheReportedBoundsOfItsChild)
{
    auto data = node([](ViewData& n) { n.setOffset({3, 4}); });
    ViewBoundsPreferenceKey::Value reports;
    const auto child = applyCommonViewBehaviour(
        platform::ui::View(platform::ui::Color::red()).frame(30, 20), data, provider(), CompositeSettings::make());
    ViewHost host(platform::ui::VStack({platform::ui::Text("above"), child})
                      .onPreferenceChange<ViewBoundsPreferenceKey>(
                          [&](const ViewBoundsPreferenceKey::Value& value) { reports = value; }),
        {100, 80});
    host.render();
    ASSERT_EQ(reports.size(), 1u);
    const auto& record = reports.begin()->second;
    EXPECT_EQ(record.id, data->identifier());
    EXPECT_EQ(record.bounds.size, (platform::ui::Size{30, 20}));
    EXPECT_GT(record.bounds.origin.y, 0);
    EXPECT_EQ(record.offset, (PointInfo{3, 4}));
}

TEST(CommonViewBehaviour, OrientationReevaluatesOnlyOrientationDependentNodes)
{
    auto& device = DeviceProperties::shared();
    testsupport::drainMainLoop(); // the default device arrives first
    auto dependent = node([](ViewData& n) {
        auto landscape = std::make_shared<ViewData>();
        landscape->setName("wide");
        n.setVariations({Variation<std::shared_ptr<ViewData>>(
            "", Condition{ConditionType::orientation, ConditionComparator::equalTo, "Landscape"}, landscape)});
    });
    auto independent = node([](ViewData& n) { n.setOffset({2, 0}); });
    int dependentEvaluations = 0;
    int independentEvaluations = 0;
    const auto settings = CompositeSettings::make();
    ViewHost host(
        platform::ui::VStack({
            applyCommonViewBehaviour(platform::ui::makeView<CountedNodeView>(dependent, &dependentEvaluations),
                dependent, provider(), settings),
            applyCommonViewBehaviour(platform::ui::makeView<CountedNodeView>(independent, &independentEvaluations),
                independent, provider(), settings),
        }),
        {100, 80});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    dependentEvaluations = independentEvaluations = 0;

    const auto previous = device.previewDeviceProperties().get();
    device.setPreviewDeviceProperties({LivePreviewDevice::tabletWide, DeviceOrientation::landscape});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    EXPECT_EQ(dependentEvaluations, 1);
    EXPECT_EQ(independentEvaluations, 0);
    device.setPreviewDeviceProperties(previous);
}

TEST(CommonViewBehaviour, ColourSchemeScopeDecidesHowFarDarknessReaches)
{
    // Red in a light scheme, blue in a dark one: the node's own view and a sibling beside it.
    const auto adaptive = platform::ui::Color::adaptive(platform::ui::Color::red(), platform::ui::Color::blue());
    struct Case {
        ColorSchemeScope scope;
        platform::ui::Color sibling;
    };
    for (const auto& c : {Case{ColorSchemeScope::children, platform::ui::Color::red()},
             Case{ColorSchemeScope::global, platform::ui::Color::blue()}}) {
        auto data = node([&](ViewData& n) {
            n.setColorScheme(ColorScheme::dark);
            n.setColorSchemeScope(c.scope);
        });
        ViewHost host(platform::ui::HStack(platform::ui::VerticalAlignment::center, 0,
                          {
                              platform::ui::View(adaptive).frame(50, 50),
                              applyCommonViewBehaviour(platform::ui::View(adaptive).frame(50, 50), data, provider(),
                                  CompositeSettings::make()),
                          }),
            {100, 50});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        const auto pixels = host.render();
        EXPECT_TRUE(testsupport::ui::sameColor(pixels.pixel(75, 25), platform::ui::Color::blue()))
            << static_cast<int>(c.scope);
        EXPECT_TRUE(testsupport::ui::sameColor(pixels.pixel(25, 25), c.sibling)) << static_cast<int>(c.scope);
    }
}
