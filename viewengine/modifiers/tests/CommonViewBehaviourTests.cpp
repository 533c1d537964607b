#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "viewengine/analytics/AnalyticsStub.h"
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
