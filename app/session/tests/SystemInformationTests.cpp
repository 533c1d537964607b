// The store number from the session's bootstrapped store or the "storeNumber" default, and the
// operating-system version read once.
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include "app/analytics/tests/AnalyticsTestSupport.h"
#include "app/session/SystemInformation.h"
#include "foundation/device/Device.h"

using vitrane::app::SystemInformation;

namespace {

using SystemInformationTest = analytics_tests::RecordFixture;

TEST_F(SystemInformationTest, BootstrappedStoreWinsOverTheDefaultAndNeitherGivesNone)
{
    struct Row {
        const char* name;
        std::optional<std::string> bootstrapped;
        std::optional<std::string> stored;
        std::optional<std::string> expected;
    };
    for (const auto& row : {Row{"both", "R123", "R456", "R123"}, Row{"default only", std::nullopt, "R456", "R456"},
             Row{"neither", std::nullopt, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(row.name);
        std::optional<vitrane::core::Store> store;
        if (row.bootstrapped) {
            store.emplace();
            store->storeNumber = *row.bootstrapped;
        }
        session().setBootstrappedStore(store);
        if (row.stored)
            standard_->set("storeNumber", *row.stored);
        else
            standard_->removeObject("storeNumber");
        EXPECT_EQ(systemInformation_->storeNumber(), row.expected);
    }
    // Without a lifecycle there is no store either.
    const SystemInformation detached([] { return nullptr; }, "Version 1 (Build 2)");
    EXPECT_EQ(detached.storeNumber(), std::nullopt);
    EXPECT_EQ(detached.lifecycle(), nullptr);
}

TEST(SystemInformationVersionTest, VersionNamesThePointReleaseAndTheKernelAndIsReadOnce)
{
    struct utsname system { };
    ASSERT_EQ(::uname(&system), 0);
    EXPECT_EQ(SystemInformation::currentSystemVersion(),
        "Version " + foundation::Device::operatingSystemVersion() + " (Build " + system.release + ")");

    const auto& shared = SystemInformation::shared();
    EXPECT_EQ(shared, SystemInformation::shared());
    EXPECT_EQ(shared->systemVersion(), SystemInformation::currentSystemVersion());
    const SystemInformation fixed([] { return nullptr; }, "Version 12.11.0 (Build 6.1.0)");
    EXPECT_EQ(fixed.systemVersion(), "Version 12.11.0 (Build 6.1.0)");
}

TEST(SystemInformationVersionTest, SharedInstanceReachesTheApplicationLifecycleWhileItLives)
{
    auto lifecycle = vitrane::app::Lifecycle::make({});
    SystemInformation::setApplicationLifecycle(lifecycle);
    EXPECT_EQ(SystemInformation::shared()->lifecycle(), lifecycle);
    lifecycle.reset();
    EXPECT_EQ(SystemInformation::shared()->lifecycle(), nullptr);
}

} // namespace
