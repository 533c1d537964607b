// The analytics writer: records filled from the lifecycle, the shown package, the device and the
// clock, written on the main queue to "Analytics.log" and copied to the builder's mailbox.
#include <thread>

#include <tamselkit/TMKDevice.h>

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/analytics/tests/AnalyticsTestSupport.h"
#include "app/localization/LocalizationManager.h"
#include "app/server/DeviceFacts.h"
#include "content/builder/BridgeMessageFile.h"
#include "content/builder/SimulatorBridgeInbox.h"
#include "content/package/Package.h"

using vitrane::app::AnalyticsManager;
using vitrane::app::AppFolder;
namespace fs = std::filesystem;

namespace {

class AnalyticsManagerTest : public analytics_tests::RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        logManager_ = makeLogManager();
        analytics_ = AnalyticsManager::make({systemInformation_, logManager_});
        vitrane::app::AnalyticsEvents::setShared(analytics_);
    }
    void TearDown() override
    {
        vitrane::app::AnalyticsEvents::setShared(nullptr);
        RecordFixture::TearDown();
    }

    std::vector<std::string> lines() const { return logLines(AppFolder::logsAnalytics, "Analytics"); }

    static std::shared_ptr<vitrane::core::Package> packageOfStore(const std::string& storeNumber)
    {
        auto package = vitrane::core::Package::make();
        vitrane::core::Store store;
        store.storeNumber = storeNumber;
        package->setStore(store);
        return package;
    }

    std::shared_ptr<vitrane::app::QVALogManager> logManager_;
    std::shared_ptr<AnalyticsManager> analytics_;
};

TEST_F(AnalyticsManagerTest, WorkerThreadEventIsWrittenLaterOnTheMainQueueWithEveryFieldFilled)
{
    std::thread([&] {
        analytics_->logEvent("touchend", "button-tap", AnalyticsManager::Values{{"b", "1"}, {"a", "2"}, {"b", "3"}});
    }).join();
    EXPECT_TRUE(lines().empty());
    testsupport::drainMainLoop();

    const auto written = lines();
    ASSERT_EQ(written.size(), 1u);
    const auto& line = written.front();
    // The kinds of the flag and the timestamp, and the sorted keys, as the line holds them.
    EXPECT_NE(line.find(R"("isSimulator":false)"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("timestamp":1700000000123,)"), std::string::npos) << line;
    EXPECT_TRUE(line.starts_with(R"({"eventAttributes":{"a":"2","b":"3"},"eventName":"button-tap",)")) << line;

    const auto record = decoded(line);
    EXPECT_EQ(record.eventType, "touchend");
    EXPECT_EQ(record.locale, vitrane::app::LocalizationManager::currentLocaleIdentifier());
    EXPECT_EQ(record.storeNumber, "");
    EXPECT_EQ(record.packageId, "");
    EXPECT_EQ(record.packageName, "");
    EXPECT_EQ(record.packageVersion, "0");
    EXPECT_EQ(record.pageName, "default");
    EXPECT_EQ(record.sessionID, session().userEventsSession->id);
    EXPECT_EQ(record.zudAddress, tamselkit::TMKDevice::zudAddress());
    EXPECT_EQ(record.productName, tamselkit::TMKDevice::productName());
    EXPECT_EQ(record.productType, tamselkit::TMKDevice::productType());
    EXPECT_EQ(record.serialNumber, vitrane::app::recordedSerialNumber());
    EXPECT_EQ(record.timeZone, "America/Chicago");
}

TEST_F(AnalyticsManagerTest, ShownPackageAndPageNameTheRecord)
{
    auto package = packageOfStore("R900");
    package->settings()->setPackageName("Spring Demo");
    package->manifest.packageVersion = 42;
    package->setCurrentLocale("fr_CA");
    analytics_->setPackage(package);
    content_->pageName = "Screen Saver";
    standard_->set("storeNumber", std::string("R456"));

    analytics_->track(vitrane::ui::WebKitEvent("SignKit-action", "open", {{"id", "7"}}));
    const auto written = lines();
    ASSERT_EQ(written.size(), 1u);
    const auto record = decoded(written.front());
    EXPECT_EQ(record.eventType, "SignKit-action");
    EXPECT_EQ(record.eventName, "open");
    EXPECT_EQ(record.eventAttributes, (std::map<std::string, std::string>{{"id", "7"}}));
    EXPECT_EQ(record.locale, "fr_CA");
    EXPECT_EQ(record.packageId, package->manifest.identifier.uuidString());
    EXPECT_EQ(record.packageName, "Spring Demo");
    EXPECT_EQ(record.packageVersion, "42");
    EXPECT_EQ(record.pageName, "Screen Saver");
    // Not in builder preview: the device's store, not the package's.
    EXPECT_EQ(record.storeNumber, "R456");

    // Held weakly: the record forgets the package once it is gone.
    package.reset();
    EXPECT_FALSE(analytics_->package());
    analytics_->logEvent("touchend", "after", AnalyticsManager::Values{});
    EXPECT_EQ(decoded(lines().back()).packageVersion, "0");
}

TEST_F(AnalyticsManagerTest, BuilderPreviewWithAPackageCarriesThePackageStoresNumber)
{
    vitrane::core::Store device;
    device.storeNumber = "R123";
    session().setBootstrappedStore(device);
    lifecycle_->mode().builderPreviewEntered();
    auto package = packageOfStore("R777");
    analytics_->setPackage(package);
    EXPECT_EQ(analytics_->storeNumber(), "R777");
    analytics_->logEvent("touchend", "with-package", AnalyticsManager::Values{});
    package.reset();
    EXPECT_EQ(analytics_->storeNumber(), "R123");
    analytics_->logEvent("touchend", "without-package", AnalyticsManager::Values{});

    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(decoded(written[0]).storeNumber, "R777");
    EXPECT_EQ(decoded(written[1]).storeNumber, "R123");
}

TEST_F(AnalyticsManagerTest, WithoutAnAnalyticsLoggerNothingIsWrittenButTheBridgeGetsTheRecord)
{
    // A file where the analytics folder belongs: no "analytics" logger.
    vitrane::app::AnalyticsEvents::setShared(nullptr);
    fs::remove_all(folder(AppFolder::logsAnalytics));
    std::ofstream(folder(AppFolder::logsAnalytics)) << "not a folder";
    auto logs = foundation::logging::LogManager::make();
    vitrane::app::QVALogManager::Settings settings;
    settings.logManager = logs;
    settings.userDefaults = standard_;
    settings.installsViewEngineSink = false;
    auto logManager = vitrane::app::QVALogManager::make(std::move(settings));
    ASSERT_FALSE(logManager->analyticsFileAppender());
    auto analytics = AnalyticsManager::make({systemInformation_, logManager});

    lifecycle_->setSimulatorBridge(vitrane::core::SimulatorBridgeInbox::make(
        temp_.path() / "bridge", vitrane::core::SimulatorBridge::HostApp::scovel, 0.1));
    analytics->logEvent("touchend", "bridged", AnalyticsManager::Values{{"k", "v"}});
    const auto outBox = lifecycle_->simulatorBridge()->outBox();
    std::vector<fs::path> sent;
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] {
            sent.clear();
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(outBox, error))
                if (entry.path().extension() == ".json")
                    sent.push_back(entry.path());
            return sent.size() == 1;
        },
        std::chrono::seconds(10)));
    std::ifstream input(sent.front(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    const auto message = vitrane::core::messageFromFileContents(bytes);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->messageType, vitrane::core::BridgeMessageType::userEventLogged);
    EXPECT_FALSE(message->replyingToMessageIdentifier);
    const auto record = decoded(message->messageContent);
    EXPECT_EQ(record.eventName, "bridged");
    EXPECT_EQ(record.eventAttributes, (std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_TRUE(lines().empty());
    lifecycle_->setSimulatorBridge(nullptr);
}

TEST_F(AnalyticsManagerTest, AppErrorsAreNamedAppErrorOfTypeAppError)
{
    vitrane::app::logAppErrorEvent("fetch plano error");
    vitrane::app::logAppEvent(vitrane::app::AnalyticsAppEvent(vitrane::app::AnalyticsAppEvent::Case::windowClosed));
    const auto written = lines();
    ASSERT_EQ(written.size(), 2u);
    const auto error = decoded(written[0]);
    EXPECT_EQ(error.eventType, "app-error");
    EXPECT_EQ(error.eventName, "AppError");
    EXPECT_EQ(error.eventAttributes, (std::map<std::string, std::string>{{"AppError", "fetch plano error"}}));
    const auto closed = decoded(written[1]);
    EXPECT_EQ(closed.eventType, "touchend");
    EXPECT_EQ(closed.eventName, "window-closed");
    EXPECT_TRUE(closed.eventAttributes.empty());
    EXPECT_NE(written[1].find(R"("eventAttributes":{})"), std::string::npos);
}

} // namespace
