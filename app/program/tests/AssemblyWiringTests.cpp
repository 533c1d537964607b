// The display layer bound to a lifecycle over the test content server: the log archives reach the
// server through the lifecycle's session and request manager, a refused one is sent again at the
// next content check, and the documents it opens report to the application's analytics.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "app/analytics/AnalyticsManager.h"
#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/folders/AppFolder.h"
#include "app/folders/tests/TestHome.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/tests/QuietCollaborators.h"
#include "app/logging/LogFolders.h"
#include "app/logging/LogUploader.h"
#include "app/logging/SystemEventLogManager.h"
#include "app/ports/BasePushManager.h"
#include "app/program/ApplicationAssembly.h"
#include "app/server/DeviceFacts.h"
#include "app/server/QVXEndpointAdapter.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/server/tests/ServerTestSupport.h"
#include "app/session/Session.h"
#include "app/shell/ContentController.h"
#include "app/shell/RootViewController.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "foundation/logging/MutexPolicy.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/contentserver/ContentServer.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/location/ScriptedLocationProvider.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/analytics/ScovelUserEvent.h"

using namespace vitrane::app;
namespace fs = std::filesystem;

namespace {

constexpr const char* analyticsPath = "/zuul/api/v1/logs/user-event";
constexpr const char* systemEventPath = "/api/v1/logs/system-event";

class AssemblyOverServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        home_.clear();
        // What an earlier case left in the process's standard defaults.
        for (const auto type : {LogUploadType::analytics, LogUploadType::error})
            platform::UserDefaults::standard()->removeObject(std::string(pendingUploadsKey(type)));
        const auto packages = vitraneURL(AppFolder::packages, false);
        fs::create_directories(packages);
        fs::copy(VITRANE_EXAMPLE_PACKAGE, packages / "Example.qvpkg", fs::copy_options::recursive);
        writeShippedConfiguration();

        ApplicationAssembly::Options options;
        // Prices are never asked for.
        Document::Collaborators documents;
        documents.loadPricing
            = [](LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&, Document::PricingCompletion) {};
        options.documentCollaborators = documents;
        options.logWindowEvent = [](const AnalyticsAppEvent&) {};
        if (uiTest_) {
            // The UI test's launch: the bundled landing package and the test package are copies
            // of the example.
            options.arguments = {std::string(RootViewController::uiTestArgument)};
            fs::copy(VITRANE_EXAMPLE_PACKAGE, landingPackage(), fs::copy_options::recursive);
            fs::copy(VITRANE_EXAMPLE_PACKAGE, testPackage(), fs::copy_options::recursive);
            options.bundledLandingPackage = [this] { return std::optional<fs::path>(landingPackage()); };
            options.testPackageURL = [this] { return std::optional<fs::path>(testPackage()); };
        }
        assembly_ = std::make_unique<ApplicationAssembly>(std::move(options));

        auto collaborators = vitrane::app::quietCollaborators(standard_, group_, home_.home());
        collaborators.packagesFolder = [] { return vitraneURL(AppFolder::packages, false); };
        collaborators.locationProvider = std::make_shared<testsupport::ScriptedLocationProvider>();
        collaborators.makeConfiguration = [this](std::function<void(EnvironmentType)> setEnvironment) {
            Configuration::Settings settings;
            settings.packagesFolder = vitraneURL(AppFolder::packages, false);
            settings.resourcesFolder = resources();
            settings.defaults = standard_;
            settings.profileCheck = [] { return Configuration::Profiles{}; };
            settings.setEnvironment = std::move(setEnvironment);
            return std::make_shared<Configuration>(std::move(settings));
        };
        collaborators.makeNetworkManager = [this](std::shared_ptr<QVXEndpointAdapter> adapter) {
            auto session = server_.sessionConfiguration();
            session.timeoutIntervalForRequest = 20;
            return vitrane::core::NetworkRequestManager::make(std::move(adapter), session, std::nullopt);
        };
        collaborators.deviceFacts = std::make_shared<const DeviceFacts>(server_tests::testDeviceFacts());
        lifecycle_ = assembly_->launch(std::move(collaborators));
        lifecycle_->cancelAllSequences();
        ASSERT_TRUE(lifecycle_->session() && lifecycle_->networkManager());
        // A registered device: its secret and identifier.
        lifecycle_->session()->setDeviceSharedSecretKey(std::string("secret"));
        standard_->set("deviceIDKey", std::string("7001"));
    }

    void TearDown() override
    {
        if (lifecycle_)
            lifecycle_->cancelAllSequences();
        pushManager_.reset();
        if (assembly_)
            assembly_->tearDown();
        testsupport::drainMainLoop();
        lifecycle_.reset();
        assembly_.reset();
        testsupport::drainMainLoop();
        // The entries logged so far are written on the logging thread, which reads the clock in
        // force as it starts a log file: they are all written before the test's clock goes.
        foundation::logging::MutexPolicy::loggingQueue().sync([] {});
    }

    fs::path resources() const { return home_.home() / "resources"; }
    fs::path landingPackage() const { return resources() / "Landing.qvpkg"; }
    fs::path testPackage() const { return home_.home() / "Example-test.qvpkg"; }

    // The production environment names the test content server.
    void writeShippedConfiguration() const
    {
        using Dictionary = PropertyListValue::Dictionary;
        const Dictionary shipped{
            {"Environments", Dictionary{{"PROD", Dictionary{{"host", server_.host()}}}}},
        };
        fs::create_directories(resources());
        const auto text = xmlPropertyList(shipped);
        ASSERT_TRUE(text);
        std::ofstream(resources() / "Configuration.plist", std::ios::binary) << *text;
    }

    // A closed log file in the flushed folder, archived and uploaded as the flush does it (on a
    // background thread); the archive's path.
    static fs::path archiveFlushed(const std::string& name, LogUploadType type)
    {
        const auto folder = logFolder(AppFolder::logsFlushed);
        fs::create_directories(folder);
        std::ofstream(folder / name) << R"({"eventName":"button-tap"})" << '\n';
        std::thread([file = folder / name, type] { archiveFlushedFiles({file}, type); }).join();
        auto archive = folder / name;
        archive += ".zip";
        return archive;
    }

    static std::vector<std::string> pending(LogUploadType type)
    {
        return LogUploader::pendingUploads(*platform::UserDefaults::standard(), std::string(pendingUploadsKey(type)));
    }

    bool waitForRequests(std::size_t count, const std::string& path)
    {
        return testsupport::runMainLoopUntil(
            [&] { return server_.requests(path).size() >= count; }, std::chrono::seconds(30));
    }

    std::shared_ptr<Document> refresh()
    {
        bool done = false;
        assembly_->contentController()->refreshViews([&] { done = true; });
        if (!testsupport::runMainLoopUntil([&] { return done; }, std::chrono::seconds(60)))
            return nullptr;
        return assembly_->rootViewController()->currentDocument();
    }

    // Launched with the UI test's argument.
    bool uiTest_ = false;
    const appfolderstests::TestHome& home_ = appfolderstests::TestHome::shared();
    // Time stands still: no timer of the launch fires on its own.
    platform::ManualClock clock_;
    platform::ScopedClock scoped_{clock_};
    testsupport::ContentServer server_;
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", home_.home() / "defaults");
    std::shared_ptr<platform::UserDefaults> group_
        = std::make_shared<platform::UserDefaults>(std::string(applicationGroupIdentifier), home_.home() / "defaults");
    std::unique_ptr<ApplicationAssembly> assembly_;
    std::shared_ptr<Lifecycle> lifecycle_;
    std::shared_ptr<BasePushManager> pushManager_;
};

class UITestLaunch : public AssemblyOverServer {
protected:
    void SetUp() override
    {
        uiTest_ = true;
        AssemblyOverServer::SetUp();
    }
};

} // namespace

TEST_F(AssemblyOverServer, AnalyticsAndSystemEventArchivesReachTheServerAndLeaveTheDevice)
{
    struct Case {
        const char* file;
        LogUploadType type;
        const char* path;
    };
    for (const auto& [file, type, path] : {Case{"Analytics~1.log", LogUploadType::analytics, analyticsPath},
             Case{"SystemError~1.log", LogUploadType::error, systemEventPath}}) {
        SCOPED_TRACE(file);
        const auto archive = archiveFlushed(file, type);
        ASSERT_TRUE(waitForRequests(1, path));
        const auto request = server_.requests(path).front();
        EXPECT_EQ(request.method, "POST");
        // The archive itself travels, a zip file.
        ASSERT_FALSE(request.parts.empty());
        const auto zipped
            = std::ranges::find_if(request.parts, [](const auto& part) { return part.content.starts_with("PK"); });
        EXPECT_NE(zipped, request.parts.end());
        // Accepted: the archive leaves the device and nothing is left to try again.
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !fs::exists(archive); }, std::chrono::seconds(10)));
        EXPECT_TRUE(pending(type).empty());
    }
}

TEST_F(AssemblyOverServer, ARefusedArchiveIsSentAgainAtTheNextContentCheck)
{
    server_.script("POST", analyticsPath,
        std::vector<testsupport::ScriptedAnswer>{
            testsupport::ScriptedAnswer{.status = 500, .contentType = ""},
            testsupport::ScriptedAnswer{.status = 200, .contentType = ""},
        });
    const auto archive = archiveFlushed("Analytics~2.log", LogUploadType::analytics);
    ASSERT_TRUE(waitForRequests(1, analyticsPath));
    // Refused: the archive stays and waits in the pending list.
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return pending(LogUploadType::analytics) == std::vector<std::string>{"Analytics~2.log.zip"}; },
        std::chrono::seconds(10)));
    EXPECT_TRUE(fs::exists(archive));

    // The server answers its health check; the content check of the push manager the layer makes
    // tries the archive again first.
    auto& reachability = *lifecycle_->serverReachability();
    reachability.checkServerConnectivity();
    ASSERT_TRUE(
        testsupport::runMainLoopUntil([&] { return reachability.isReachable.get(); }, std::chrono::seconds(30)));
    lifecycle_->mode().contentShown();
    pushManager_ = ApplicationAssembly::makePushManager(*lifecycle_, true);
    pushManager_->verifyContentStatus();
    ASSERT_TRUE(waitForRequests(2, analyticsPath));
    EXPECT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !fs::exists(archive) && pending(LogUploadType::analytics).empty(); }, std::chrono::seconds(10)));
}

TEST_F(AssemblyOverServer, OpenedDocumentsReportToTheApplicationsAnalytics)
{
    const auto document = refresh();
    ASSERT_TRUE(document);
    const auto& package = document->package();
    const auto& analytics = AnalyticsManager::shared();

    // The analytics and system-event log managers know the package shown; its views' user events
    // go to the analytics manager.
    EXPECT_EQ(analytics->package(), package);
    EXPECT_EQ(SystemEventLogManager::shared()->package(), package);
    EXPECT_EQ(package->tracker(), analytics);
    EXPECT_EQ(vitrane::ui::AnalyticsStub::shared().tracker(), analytics);

    // Its records name the package.
    package->setCurrentLocale("fr_CA");
    const auto record = analytics->record("touchend", "button-tap", {});
    EXPECT_EQ(record.packageId, package->manifest.identifier.uuidString());
    EXPECT_EQ(record.packageName, package->settings()->packageName());
    EXPECT_FALSE(record.packageName.empty());
    EXPECT_EQ(record.packageVersion, std::to_string(package->manifest.packageVersion));
    EXPECT_EQ(record.locale, "fr_CA");
}

// Launched for the UI test, the root view loads as soon as the lifecycle is there and opens the
// bundled landing package, which the UI test's argument makes the test package.
TEST_F(UITestLaunch, TheRootViewOpensTheBundledLandingPackage)
{
    auto& root = *assembly_->rootViewController();
    ASSERT_TRUE(
        testsupport::runMainLoopUntil([&] { return root.currentDocument() != nullptr; }, std::chrono::seconds(60)));
    EXPECT_EQ(root.currentDocument()->fileURL(), testPackage());
    EXPECT_EQ(root.currentPackage(), root.currentDocument()->package());
}

// The document the lifecycle's install task opens for the installed package reports to the same
// analytics.
TEST_F(AssemblyOverServer, TheInstalledPackagesDocumentReportsToTheApplicationsAnalytics)
{
    std::shared_ptr<Document> document;
    bool done = false;
    lifecycle_->loadInstalledPackageDocument([&](auto opened) {
        if (opened.isSuccess())
            document = opened.value();
        done = true;
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done; }, std::chrono::seconds(60)));
    ASSERT_TRUE(document);
    document->configure(*lifecycle_, false);
    EXPECT_EQ(AnalyticsManager::shared()->package(), document->package());
    EXPECT_EQ(SystemEventLogManager::shared()->package(), document->package());
    EXPECT_EQ(document->package()->tracker(), AnalyticsManager::shared());
    document->close();
}
