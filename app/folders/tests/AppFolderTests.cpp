#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/daemon/DaemonTransport.h"
#include "app/daemon/DemodInterface.h"
#include "app/daemon/ZudStoreDemoManager.h"
#include "app/folders/AppFolder.h"
#include "app/folders/tests/TestHome.h"
#include "app/folders/tests/TestRecorders.h"
#include "app/folders/tests/ZipMaker.h"
#include "platform/defaults/UserDefaults.h"
#include "testsupport/DBusStandIn.h"
#include "testsupport/DeviceManagementStandIn.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace vitrane::app;
using appfolderstests::TestHome;

// The folders of a test home, on a computer that no device-management service manages unless a
// case says otherwise.
class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::shared().clear();
        previous_ = ZudStoreDemoManager::setShared(ZudStoreDemoManager::make({nullptr, nullptr, documents()}));
    }
    void TearDown() override
    {
        platform::UserDefaults::standard()->removeObject("pacakgeURL");
        ZudStoreDemoManager::setShared(previous_);
    }

    static fs::path documents() { return TestHome::shared().documents(); }
    static fs::path persistent() { return documents() / "PLNPersistentData"; }

    static void addPackage(const fs::path& folder, const std::string& name, const std::string& manifest)
    {
        fs::create_directories(folder / name);
        std::ofstream(folder / name / "manifest.json") << manifest;
    }

    std::shared_ptr<ZudStoreDemoManager> previous_;
};

TEST_F(AppFolderTest, FoldersLieBelowThePersistentDataFolderAndNothingIsMade)
{
    const std::vector<std::pair<AppFolder, const char*>> folders{{AppFolder::packages, "packages"},
        {AppFolder::packagesBackup, "packages-backup"}, {AppFolder::packagesStaging, "packages-staging"},
        {AppFolder::logs, "logs"}, {AppFolder::logsEvents, "logs/events"}, {AppFolder::logsAnalytics, "logs/analytics"},
        {AppFolder::logsFlushed, "logs/flushed"}, {AppFolder::logsSystemError, "logs/systemerror"},
        {AppFolder::logsSysreport, "logs/sysreport"}, {AppFolder::videos, "videos"},
        {AppFolder::videosCurrent, "videos/current"}, {AppFolder::videosFallback, "videos/fallback"},
        {AppFolder::previews, "previews"}, {AppFolder::bridge, "bridge"}, {AppFolder::testPackage, "testPackage"}};
    for (const auto& [folder, path] : folders) {
        EXPECT_EQ(vitraneURL(folder), persistent() / path) << path;
        EXPECT_EQ(vitraneURL(folder, true), TestHome::shared().caches() / path) << path;
    }
    EXPECT_EQ(vitraneURL(AppFolder::logsEvents), documents() / "PLNPersistentData" / "logs" / "events");
    EXPECT_FALSE(fs::exists(documents()));
    EXPECT_FALSE(fs::exists(TestHome::shared().caches()));
}

TEST_F(AppFolderTest, AManagedDeviceUsesTheDaemonsDataFolder)
{
    using StandIn = testsupport::DeviceManagementStandIn;
    auto daemon = StandIn::storeDemoDaemon([](const StandIn::Message& message) {
        return StandIn::Reply::dictionary({{"QueryDeviceInfoResult", true}, {message.text("QueryDeviceInfo"), true}});
    });
    ASSERT_TRUE(daemon->start());
    testsupport::TempFolder daemonDocuments{"daemon-documents"};
    const auto bus = testsupport::DBusStandIn::sessionBusAddress();
    ZudStoreDemoManager::setShared(ZudStoreDemoManager::make(
        {DaemonTransport::bus(DaemonService::storeDemoDaemon(), bus), nullptr, daemonDocuments.path()}));

    EXPECT_EQ(vitraneURL(AppFolder::videosCurrent), daemonDocuments.path() / "PLNPersistentData" / "videos/current");
    // Asked on every call.
    const auto asked = daemon->count("QueryDeviceInfo", "PLNDemoDeviceManaged");
    EXPECT_EQ(vitraneURL(AppFolder::packages), daemonDocuments.path() / "PLNPersistentData" / "packages");
    EXPECT_EQ(daemon->count("QueryDeviceInfo", "PLNDemoDeviceManaged"), asked + 1);
}

// The daemon bridge never fails to name the folder; a bridge that does stands in for it.
class FailingDemod final : public DemodInterface {
public:
    void wakeDemod() override { }
    void sendUpdateRequest(UpdateHandler) override { }
    void sendUpdateCompleteRequest(UpdateHandler) override { }
    void startSendingHeartbeat() override { }
    void validateHeartbeat() override { }
    foundation::Result<std::string, ZudStoreDemoManagerError> getAppDataFolderPath() override
    {
        return foundation::Result<std::string, ZudStoreDemoManagerError>::failure(
            ZudStoreDemoManagerError::connectionInvalid);
    }
    foundation::Result<ZudStoreDemoManager::Done, ZudStoreDemoManagerError>
    preserveAppDataToPersistentStorage() override
    {
        return foundation::Result<ZudStoreDemoManager::Done, ZudStoreDemoManagerError>::failure(
            ZudStoreDemoManagerError::connectionInvalid);
    }
    bool isFrozen() override { return false; }
    bool isManaged() override { return true; }
};

TEST_F(AppFolderTest, AFailingAnswerLogsOneLinePerCallAndKeepsTheDocumentsBase)
{
    FailingDemod demod;
    appfolderstests::LogRecorder log;
    EXPECT_EQ(vitraneURL(AppFolder::logs, false, demod), persistent() / "logs");
    EXPECT_EQ(vitraneURL(AppFolder::logs, false, demod), persistent() / "logs");
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& [level, message] : entries) {
        EXPECT_EQ(level, foundation::logging::Level::error);
        EXPECT_EQ(
            message, "demod.persistanceAppDataDir failed: " + description(ZudStoreDemoManagerError::connectionInvalid));
    }
}

TEST_F(AppFolderTest, InstalledPackagesOfBothLayouts)
{
    appfolderstests::LogRecorder log;
    auto events = appfolderstests::EventRecorder::install();
    EXPECT_EQ(installedPackageURL(), std::nullopt);
    EXPECT_EQ(legacyInstalledPackageURL(), std::nullopt);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(events->events().empty());

    addPackage(persistent() / "packages", "b.qvpkg", "{}");
    addPackage(persistent() / "packages", "a.qvpkg", "{}");
    EXPECT_EQ(installedPackageURL(), persistent() / "packages" / "a.qvpkg");
    EXPECT_EQ(legacyInstalledPackageURL(), std::nullopt);

    addPackage(documents() / "packages", "old.qvpkg", "{}");
    EXPECT_EQ(legacyInstalledPackageURL(), documents() / "packages" / "old.qvpkg");
}

TEST_F(AppFolderTest, TestPackageFromTheDefaultsAddress)
{
    EXPECT_EQ(testPackageURL(), std::nullopt);

    const auto archive = TestHome::shared().home() / "test.zip";
    ASSERT_TRUE(appfolderstests::makeZip(archive, {{"only.qvpkg/", ""}, {"notes.txt", "x"}}));
    auto defaults = platform::UserDefaults::standard();
    defaults->set("pacakgeURL", archive.string());
    EXPECT_EQ(testPackageURL(), std::nullopt) << "a path is no URL";
    EXPECT_FALSE(fs::exists(persistent() / "testPackage"));

    defaults->set("pacakgeURL", "file://" + archive.string());
    EXPECT_EQ(testPackageURL(), persistent() / "testPackage" / "only.qvpkg");
}

} // namespace
