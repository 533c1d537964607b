#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <unicode/locid.h>

#include "app/configuration/Configuration.h"
#include "app/errors/QVAError.h"
#include "app/errors/ServerErrorResponse.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/tests/QuietCollaborators.h"
#include "app/ports/BasePushManager.h"
#include "app/ports/LifecyclePorts.h"
#include "app/program/ApplicationAssembly.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/AuthorizationManager.h"
#include "app/server/QVXEndpointAdapter.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/session/Session.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/package/Package.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/location/ScriptedLocationProvider.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::app;
namespace fs = std::filesystem;

namespace {

// Records what the lifecycle asks of the layers it holds through ports.
struct ManagerPortRecorder final : LifecycleLogTimers, LifecycleRootView, LifecycleWebContent {
    std::vector<std::string> calls;
    std::shared_ptr<vitrane::core::Package> package;
    bool documentView = true;

    void startAnalyticsUploadTimer() override { calls.push_back("analyticsUpload"); }
    void startHealthCheckTimer() override { calls.push_back("healthCheck"); }
    void startSystemEventUploadTimer() override { calls.push_back("systemEventUpload"); }
    void installSystemEventLogger() override { calls.push_back("systemEventLogger"); }
    std::shared_ptr<vitrane::core::Package> currentPackage() override { return package; }
    bool recreatePreloadableWebViews() override
    {
        calls.push_back("recreateWebViews");
        return documentView;
    }
    void startSession(const std::string& address, const std::string& locale) override
    {
        calls.push_back("startSession " + address + " " + locale);
    }
    void stopAndCleanup() override { calls.push_back("stopAndCleanup"); }
};

struct CountingPushManager final : BasePushManager {
    void verifyContentStatus() override { }
    void sendPushToken() override { }
    void packageFlipDidFinish(bool) override { }
};

class LifecycleManagers : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (lifecycle_)
            lifecycle_->cancelAllSequences();
        lifecycle_.reset();
        testsupport::drainMainLoop();
    }

    Lifecycle::Collaborators collaborators()
    {
        auto collaborators = vitrane::app::quietCollaborators(standard_, group_, temp_.path());
        collaborators.exit = [this](int status) { exitStatuses_.push_back(status); };
        collaborators.packagesFolder = [this] { return temp_.path() / "packages"; };
        collaborators.installedPackageURL = [] { return std::optional<fs::path>(); };
        collaborators.locationProvider = std::make_shared<testsupport::ScriptedLocationProvider>();
        collaborators.logTimers = ports_;
        collaborators.rootViewController = ports_;
        collaborators.signKitManager = ports_;
        collaborators.makeConfiguration = [this](std::function<void(EnvironmentType)> setEnvironment) {
            productionHook_ = setEnvironment;
            Configuration::Settings settings;
            settings.packagesFolder = temp_.path() / "packages";
            settings.defaults = standard_;
            settings.profileCheck = [] { return Configuration::Profiles{}; };
            settings.bootstrappedStoreNumber = [this] { return storeNumber_; };
            settings.setEnvironment = std::move(setEnvironment);
            return std::make_shared<Configuration>(std::move(settings));
        };
        return collaborators;
    }

    testsupport::TempFolder temp_{"app-lifecycle-managers"};
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<platform::UserDefaults> group_
        = std::make_shared<platform::UserDefaults>(std::string(applicationGroupIdentifier), temp_.path() / "defaults");
    std::shared_ptr<ManagerPortRecorder> ports_ = std::make_shared<ManagerPortRecorder>();
    std::function<void(EnvironmentType)> productionHook_;
    std::optional<std::string> storeNumber_;
    std::vector<int> exitStatuses_;
    std::shared_ptr<Lifecycle> lifecycle_;
};

} // namespace

TEST_F(LifecycleManagers, LaunchMakesTheManagersOverItsConfigurationAndStartsTheLogTimersAfterwards)
{
    lifecycle_ = ApplicationAssembly::launchLifecycle(collaborators());
    // The timers wait for the main queue: the launch has returned first.
    EXPECT_TRUE(ports_->calls.empty());
    ASSERT_TRUE(lifecycle_->configuration());
    ASSERT_TRUE(lifecycle_->networkManager());
    EXPECT_TRUE(std::dynamic_pointer_cast<QVXEndpointAdapter>(lifecycle_->networkManager()->endpointAdapter()));
    EXPECT_TRUE(lifecycle_->registrationManager());
    EXPECT_TRUE(lifecycle_->serverReachability());
    EXPECT_TRUE(lifecycle_->localizationManager());
    EXPECT_TRUE(lifecycle_->locationManager());
    EXPECT_TRUE(lifecycle_->keyloomManager());
    EXPECT_TRUE(lifecycle_->certificateManager());
    EXPECT_TRUE(lifecycle_->runtimePreviewSettingsManager());
    EXPECT_TRUE(lifecycle_->builderPackageLoader());
    auto authorization = lifecycle_->authorizationManager();
    ASSERT_TRUE(authorization);
    EXPECT_EQ(lifecycle_->authorizationManager(), authorization);

    testsupport::drainMainLoop();
    EXPECT_EQ(ports_->calls,
        (std::vector<std::string>{"analyticsUpload", "healthCheck", "systemEventUpload", "systemEventLogger"}));
}

TEST_F(LifecycleManagers, PushManagerIsChosenOnceByTheStoresPersistence)
{
    struct Case {
        std::optional<std::string> store;
        bool sarvo;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{"R095", true}}) {
        TearDown();
        storeNumber_ = c.store;
        std::vector<bool> asked;
        auto made = std::make_shared<CountingPushManager>();
        auto given = collaborators();
        given.makePushManager = [&](Lifecycle&, bool sarvo) {
            asked.push_back(sarvo);
            return made;
        };
        lifecycle_ = ApplicationAssembly::launchLifecycle(std::move(given));
        auto events = testsupport::SystemEventRecorder::install();

        EXPECT_EQ(lifecycle_->pushManager(), made);
        EXPECT_EQ(lifecycle_->pushManager(), made);
        EXPECT_EQ(asked, std::vector<bool>{c.sarvo});
        // The launch's configuration load reports on its own queue and may land here: only the
        // push manager's events are counted.
        std::vector<std::string> pushEvents;
        for (const auto& message : events->messages())
            if (message.starts_with("Creating push manager"))
                pushEvents.push_back(message);
        EXPECT_EQ(pushEvents,
            std::vector<std::string>{
                std::string("Creating push manager. isSarvoPersistentStore=") + (c.sarvo ? "true" : "false")});
    }
}

TEST_F(LifecycleManagers, ProductionHookEndsTheRunThroughTheEnvironmentSwitch)
{
    lifecycle_ = ApplicationAssembly::launchLifecycle(collaborators());
    lifecycle_->cancelAllSequences();
    ASSERT_TRUE(productionHook_);
    productionHook_(EnvironmentType::qa2);
    EXPECT_TRUE(exitStatuses_.empty());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !exitStatuses_.empty(); }));
    EXPECT_EQ(exitStatuses_, std::vector<int>{0});
    EXPECT_EQ(standard_->stringForKey("selectedEnvironment"), "QA2");
}

TEST_F(LifecycleManagers, LocaleChangesAreKeptAndRestartTheWebContent)
{
    lifecycle_ = ApplicationAssembly::launchLifecycle(collaborators());
    lifecycle_->cancelAllSequences();
    testsupport::drainMainLoop();
    ports_->calls.clear();
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::string localeChanged(vitrane::core::Package::localeChangedNotification);

    // No document: nothing is stored.
    center.post(localeChanged);
    lifecycle_->applyStoreDefaultLocale();
    EXPECT_FALSE(standard_->objectForKey("bootstrappedLocale"));
    EXPECT_TRUE(ports_->calls.empty());

    ports_->package = vitrane::core::Package::make();
    vitrane::core::Store store;
    store.storeNumber = "R001";
    store.defaultLocale = "fr_FR";
    store.supportedLocales = {"fr_FR", "en_US"};
    ports_->package->setStore(store);
    ports_->package->setCurrentLocale("en_US");
    // A package without an address: the locale is kept, the web content left alone.
    center.post(localeChanged);
    EXPECT_EQ(standard_->stringForKey("bootstrappedLocale"), "en_US");
    EXPECT_TRUE(ports_->calls.empty());

    ports_->package->url = temp_.path() / "shown.qvpkg";
    center.post(localeChanged);
    EXPECT_EQ(ports_->calls,
        (std::vector<std::string>{"stopAndCleanup",
            "startSession " + (temp_.path() / "shown.qvpkg").string() + " en_US", "recreateWebViews"}));

    lifecycle_->applyStoreDefaultLocale();
    EXPECT_EQ(standard_->stringForKey("bootstrappedLocale"), "fr_FR");
    EXPECT_EQ(ports_->package->currentLocale(), "fr_FR");
}

// The translations the lifecycle reads at launch from the group container answer the errors'
// texts in the process's locale, for as long as the lifecycle lives.
TEST_F(LifecycleManagers, ErrorTextsAreTranslatedByTheLifecyclesTranslations)
{
    const auto group = temp_.path() / "group";
    fs::create_directories(group / "supportedLocalesTranslation");
    std::ofstream(group / "supportedLocalesTranslation" / "fr_FR.json")
        << R"({"QVX.store.closed": "Le magasin est fermé", "QVA.Error.Description.NoStore": "Choisissez un magasin."})";
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("fr", "FR"), status);
    ASSERT_TRUE(U_SUCCESS(status));

    const ServerErrorResponse refusal{
        .status = 409, .message = "Store closed", .error = "Conflict", .localizationKey = "store.closed"};
    const ServerErrorResponse untranslated{.status = 409, .message = "Busy", .localizationKey = "server.busy"};
    const QVAError noStore(QVAError::Kind::storeNotSelected);
    const auto defaultText = std::string(QVAError::defaultDescription(QVAError::Kind::storeNotSelected));

    auto given = collaborators();
    given.groupContainer = group;
    lifecycle_ = ApplicationAssembly::launchLifecycle(std::move(given));
    lifecycle_->cancelAllSequences();
    EXPECT_EQ(refusal.userMessage(), "Le magasin est fermé");
    EXPECT_EQ(untranslated.userMessage(), "Busy");
    EXPECT_EQ(noStore.description(), "Choisissez un magasin.");

    // Once the lifecycle is gone the default texts answer again.
    lifecycle_.reset();
    testsupport::drainMainLoop();
    EXPECT_EQ(refusal.userMessage(), "Store closed");
    EXPECT_EQ(noStore.description(), defaultText);
    icu::Locale::setDefault(previous, status);
}

#ifndef NDEBUG
TEST(LifecycleManagersDeathTest, OperationsOffTheMainThreadStopADebugBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto lifecycle = Lifecycle::make({});
            std::thread([&] { lifecycle->startSequence(Lifecycle::Sequence::delivery, false); }).join();
        },
        "main thread");
}
#endif
