// System-event records filled from the launched lifecycle, and the lifecycle's hand-over of the
// system-event log on every configuration change.
#include <gtest/gtest.h>
#include <tamselkit/TMKDevice.h>

#include <cstdlib>
#include <fstream>

#include "app/analytics/tests/AnalyticsTestSupport.h"
#include "app/logging/SystemEventLogManager.h"
#include "content/package/Package.h"
#include "platform/notifications/NotificationCenter.h"

using vitrane::app::AppFolder;
using vitrane::app::SystemEventLogManager;

namespace {

class SystemEventRecordTest : public analytics_tests::RecordFixture {
protected:
    std::shared_ptr<SystemEventLogManager> makeSystemEventLog()
    {
        SystemEventLogManager::Settings settings;
        settings.logManager = logs_;
        settings.systemInformation = systemInformation_;
        return SystemEventLogManager::make(std::move(settings));
    }
    std::vector<std::string> lines() const { return logLines(AppFolder::logsSystemError, "SystemError"); }
};

TEST_F(SystemEventRecordTest, InfoEventIsOneForcedLineWithItsMessageAndTheSessionAndEmptyPackageFields)
{
    auto manager = makeSystemEventLog();
    content_->pageName = "Screen Saver";
    manager->log(vitrane::ui::SystemEvent(vitrane::ui::SystemEventType::info, "Loaded 3 pages"));
    manager->log(vitrane::ui::SystemEvent(vitrane::ui::SystemEventType::error, "Upload failed"));

    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0].find(R"("isSimulator":false)"), std::string::npos);
    EXPECT_NE(written[0].find(R"("timestamp":1700000000123,)"), std::string::npos);
    const auto info = decoded(written[0]);
    EXPECT_EQ(info.eventType, "SystemInfo");
    EXPECT_EQ(info.eventName, "SystemEvent");
    EXPECT_EQ(info.eventAttributes, (std::map<std::string, std::string>{{"Info", "Loaded 3 pages"}}));
    // The page shown does not name system events.
    EXPECT_EQ(info.pageName, "default");
    EXPECT_EQ(info.locale, "");
    EXPECT_EQ(info.packageId, "");
    EXPECT_EQ(info.packageName, "");
    EXPECT_EQ(info.packageVersion, "");
    EXPECT_EQ(info.sessionID, session().userEventsSession->id);
    EXPECT_EQ(info.timeZone, "America/Chicago");
    const auto error = decoded(written[1]);
    EXPECT_EQ(error.eventType, "SystemError");
    EXPECT_EQ(error.eventAttributes, (std::map<std::string, std::string>{{"Error", "Upload failed"}}));
}

TEST_F(SystemEventRecordTest, BothWritersCarryThePreviewPackagesStoreUntilItGoes)
{
    auto systemEvents = makeSystemEventLog();
    auto analytics = vitrane::app::AnalyticsManager::make({systemInformation_, makeLogManager()});
    standard_->set("storeNumber", std::string("R456"));
    lifecycle_->mode().builderPreviewEntered();
    auto package = vitrane::core::Package::make();
    vitrane::core::Store store;
    store.storeNumber = "R777";
    package->setStore(store);
    systemEvents->setPackage(package);
    analytics->setPackage(package);

    const auto both = [&](const std::string& name) {
        systemEvents->log(name, "SystemInfo", {{"Info", name}}, foundation::logging::Level::info);
        analytics->logEvent("touchend", name, vitrane::app::AnalyticsEvents::Values{});
    };
    both("open");
    package.reset();
    both("closed");

    const auto systemLines = lines();
    const auto analyticsLines = logLines(AppFolder::logsAnalytics, "Analytics");
    ASSERT_EQ(systemLines.size(), 2u);
    ASSERT_EQ(analyticsLines.size(), 2u);
    EXPECT_EQ(decoded(systemLines[0]).storeNumber, "R777");
    EXPECT_EQ(decoded(analyticsLines[0]).storeNumber, "R777");
    EXPECT_EQ(decoded(systemLines[1]).storeNumber, "R456");
    EXPECT_EQ(decoded(analyticsLines[1]).storeNumber, "R456");
}

// A computer that states no serial number of its own (a virtual machine, a container) is named by
// the one its deployment gives it, as its requests name it, in the records of both writers.
TEST_F(SystemEventRecordTest, BothWritersNameTheDeploymentsSerialNumberWhenTheComputerStatesNone)
{
    const auto deployment = temp_.path() / "deployment";
    std::filesystem::create_directories(deployment);
    std::ofstream(deployment / "serial-number") << "DEPLOYED-0042\n";
    struct Environment {
        explicit Environment(const std::filesystem::path& folder)
        {
            ::setenv("VITRANE_DEPLOYMENT_DIR", folder.c_str(), 1);
        }
        ~Environment() { ::unsetenv("VITRANE_DEPLOYMENT_DIR"); }
    } environment(deployment);
    auto systemEvents = makeSystemEventLog();
    auto analytics = vitrane::app::AnalyticsManager::make({systemInformation_, makeLogManager()});
    systemEvents->log("open", "SystemInfo", {{"Info", "open"}}, foundation::logging::Level::info);
    analytics->logEvent("touchend", "open", vitrane::app::AnalyticsEvents::Values{});

    const auto own = tamselkit::TMKDevice::serialNumber();
    const auto expected = own.empty() || own == "UNKNOWN" ? std::string("DEPLOYED-0042") : own;
    const auto systemLines = lines();
    const auto analyticsLines = logLines(AppFolder::logsAnalytics, "Analytics");
    ASSERT_EQ(systemLines.size(), 1u);
    ASSERT_EQ(analyticsLines.size(), 1u);
    EXPECT_EQ(decoded(systemLines[0]).serialNumber, expected);
    EXPECT_EQ(decoded(analyticsLines[0]).serialNumber, expected);
    // The model stays as the system reports it.
    EXPECT_EQ(decoded(systemLines[0]).productType, tamselkit::TMKDevice::productType());
}

TEST_F(SystemEventRecordTest, EveryConfigurationChangeRestartsTheTimerAndHandsOverTheLog)
{
    testsupport::drainMainLoop();
    EXPECT_EQ(logTimers_->calls, (std::vector<std::string>{"analytics", "health", "systemEvent", "install"}));
    logTimers_->calls.clear();
    platform::NotificationCenter::defaultCenter().post(
        std::string(vitrane::app::LifecycleNotificationName::configurationDidChange));
    testsupport::drainMainLoop();
    EXPECT_EQ(logTimers_->calls, (std::vector<std::string>{"systemEvent", "install"}));
}

} // namespace
