#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "app/configuration/Configuration.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/ports/LifecyclePorts.h"
#include "app/program/ApplicationAssembly.h"
#include "app/server/AuthTokenSettings.h"
#include "app/session/Session.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using namespace vitrane::app;
namespace fs = std::filesystem;

namespace {

// A launch over suites, a packages folder and secret stores in a temporary folder; the package
// look-ups and the copy of the older layout are recording stand-ins.
class LifecycleLaunch : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (lifecycle_)
            lifecycle_->cancelAllSequences();
        lifecycle_.reset();
        testsupport::drainMainLoop();
    }

    void registerDevice()
    {
        Session earlier(nullptr, standard_, group_, sessionCollaborators());
        earlier.setDeviceSharedSecretKey("secret");
        testsupport::drainMainLoop();
    }

    Session::Collaborators sessionCollaborators()
    {
        Session::Collaborators collaborators;
        collaborators.packagesFolder = [this] { return temp_.path() / "packages"; };
        collaborators.legacySecretStore = legacySecrets_;
        return collaborators;
    }

    std::shared_ptr<Lifecycle> launch()
    {
        Lifecycle::Collaborators collaborators;
        collaborators.userDefaults = standard_;
        collaborators.groupUserDefaults = group_;
        auto session = sessionCollaborators();
        collaborators.packagesFolder = session.packagesFolder;
        collaborators.legacySecretStore = legacySecrets_;
        collaborators.credentialStore = credentials_;
        collaborators.installedPackageURL = [this] { return installed_; };
        collaborators.legacyInstalledPackageURL = [this] { return legacy_; };
        collaborators.configuration = configuration_;
        collaborators.contentController = content_;
        collaborators.storeStatusManager = storeStatus_;
        collaborators.exit = [this](int status) { exitStatuses_.push_back(status); };
        collaborators.copyLegacyItemsToNewLocation = [this] {
            ++copies_;
            installed_ = legacy_;
            return true;
        };
        lifecycle_ = ApplicationAssembly::launchLifecycle(std::move(collaborators));
        return lifecycle_;
    }

    bool running(Lifecycle::Sequence sequence) const { return lifecycle_->sequencer(sequence).isRunning(); }

    testsupport::TempFolder temp_{"app-lifecycle"};
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<platform::UserDefaults> group_
        = std::make_shared<platform::UserDefaults>(std::string(applicationGroupIdentifier), temp_.path() / "defaults");
    std::shared_ptr<platform::SecretStore> legacySecrets_
        = platform::SecretStore::makeFileStore(temp_.path() / "legacy-secrets");
    std::shared_ptr<platform::SecretStore> credentials_
        = platform::SecretStore::makeFileStore(temp_.path() / "credentials");
    std::optional<fs::path> installed_;
    std::optional<fs::path> legacy_;
    std::atomic<int> copies_{0};
    std::shared_ptr<Lifecycle> lifecycle_;

    // Records what the lifecycle asks of the display layer; flips clear the flags as the real
    // swap does.
    struct RecordingContent final : LifecycleContentController, LifecycleStoreStatus {
        std::vector<std::string> calls;
        Lifecycle* lifecycle = nullptr;
        void refreshViews(std::function<void()> completion) override
        {
            calls.push_back("refreshViews");
            completion();
        }
        void flipContent(std::function<void()> completion) override
        {
            calls.push_back("flipContent");
            lifecycle->mode().packageFlipEnded();
            lifecycle->mode().pricingApplied();
            completion();
        }
        void saveStoreHours(const vitrane::core::Store::StoreHours& hours) override
        {
            calls.push_back("saveStoreHours " + hours.storeNumber);
        }
        void refreshStoreHours() override { calls.push_back("refreshStoreHours"); }
    };
    std::shared_ptr<RecordingContent> content_ = std::make_shared<RecordingContent>();
    std::shared_ptr<RecordingContent> storeStatus_ = content_;
    std::shared_ptr<Configuration> configuration_;
    std::vector<int> exitStatuses_;
};

// A configuration without installed profiles: the environment is production.
std::shared_ptr<Configuration> productionConfiguration(
    const fs::path& packages, std::shared_ptr<platform::UserDefaults> defaults)
{
    Configuration::Settings settings;
    settings.packagesFolder = packages;
    settings.defaults = std::move(defaults);
    settings.profileCheck = [] { return Configuration::Profiles{}; };
    return std::make_shared<Configuration>(std::move(settings));
}

} // namespace

TEST_F(LifecycleLaunch, BuilderPreviewSavesTheCredentialsToTheSecretStoreAndRunsDelivery)
{
    standard_->setArgumentDomain(platform::UserDefaults::argumentDomain(
        {"vitrane", "-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file:///p", "-qvxAuthToken", "token",
            "-deviceSharedSecretKey", "shared", "-deviceID", "42", "-selectedEnvironment", "QA2"}));
    standard_->set("isPreviewingPackage", true);
    registerDevice();
    installed_ = temp_.path() / "installed";
    std::optional<AuthTokenSettings> seenAtFirstTask;
    testsupport::LogRecorder log;

    launch();
    lifecycle_->setTaskBody("resetLifecycle", [&](Lifecycle&, foundation::TaskCompletion done) {
        seenAtFirstTask = loadAuthTokenSettings(credentials_);
        done(foundation::TaskOutcome::success());
    });
    EXPECT_TRUE(lifecycle_->mode().isBuilderPreviewMode());
    EXPECT_EQ(lifecycle_->builderPreviewPackageURL(), "file:///p");
    EXPECT_TRUE(running(Lifecycle::Sequence::delivery));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return log.contains("starting task: checkFreezeStatus"); }));
    ASSERT_TRUE(seenAtFirstTask);
    EXPECT_EQ(seenAtFirstTask->qvxAuthToken, "token");
    EXPECT_EQ(seenAtFirstTask->deviceSharedSecretKey, "shared");
    EXPECT_EQ(seenAtFirstTask->deviceID, "42");
    EXPECT_EQ(seenAtFirstTask->environment, "QA2");
    EXPECT_FALSE(running(Lifecycle::Sequence::deliveryRecovery));

    // Neither the arguments nor the credentials reach the defaults file.
    ASSERT_TRUE(standard_->synchronize());
    std::ifstream file(standard_->filePath());
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* absent : {"isBuilderPreviewMode", "file:///p", "token", "shared", "AuthTokenSettingsKey"})
        EXPECT_EQ(written.find(absent), std::string::npos) << absent;
}

TEST_F(LifecycleLaunch, FirstSequenceFollowsTheRegistrationAndThePackagesFound)
{
    struct Case {
        const char* name;
        bool registered;
        bool installed;
        bool legacy;
        Lifecycle::Sequence expected;
        int copies;
    };
    const Case cases[] = {
        {"no package", true, false, false, Lifecycle::Sequence::delivery, 0},
        {"unregistered with a package", false, true, true, Lifecycle::Sequence::delivery, 0},
        {"installed", true, true, false, Lifecycle::Sequence::deliveryRecovery, 0},
        {"installed and older", true, true, true, Lifecycle::Sequence::deliveryRecovery, 0},
        {"older only", true, false, true, Lifecycle::Sequence::deliveryRecovery, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        fs::remove_all(temp_.path() / "packages");
        copies_ = 0;
        if (c.registered)
            registerDevice();
        installed_ = c.installed ? std::optional(temp_.path() / "packages" / "installed") : std::nullopt;
        legacy_ = c.legacy ? std::optional(temp_.path() / "Documents" / "packages" / "older") : std::nullopt;
        testsupport::LogRecorder log;

        launch();
        const bool recovery = c.expected == Lifecycle::Sequence::deliveryRecovery;
        // Recovery starts only after the launch has returned, from the main queue.
        EXPECT_EQ(running(Lifecycle::Sequence::delivery), !recovery);
        EXPECT_FALSE(running(Lifecycle::Sequence::deliveryRecovery));
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
            return log.contains(recovery ? "starting task: validateDeviceHeartbeat" : "starting task: resetLifecycle");
        }));
        EXPECT_EQ(copies_, c.copies);
        EXPECT_EQ(log.contains("starting task: validateDeviceHeartbeat"), recovery);
        EXPECT_EQ(log.contains("starting task: resetLifecycle"), !recovery);
    }
}

TEST_F(LifecycleLaunch, EnvironmentChangeClearsTheRegistrationAndEndsWithStatusZero)
{
    configuration_ = productionConfiguration(temp_.path() / "packages", standard_);
    registerDevice();
    standard_->set("selectedPlanogramID", "P1");
    group_->set("selectedPlanogramID", "P1");
    const auto secretFile = temp_.path() / "packages" / ".shared-secret.txt";
    ASSERT_TRUE(fs::exists(secretFile));
    auto events = testsupport::SystemEventRecorder::install();
    launch();
    lifecycle_->cancelAllSequences();
    testsupport::drainMainLoop();
    const auto before = events->messages().size();

    lifecycle_->setEnvironment(EnvironmentType::production);
    testsupport::drainMainLoop();
    EXPECT_EQ(events->messages().size(), before) << (events->messages().empty() ? "" : events->messages().back());
    EXPECT_TRUE(fs::exists(secretFile));
    EXPECT_TRUE(exitStatuses_.empty());

    lifecycle_->setEnvironment(EnvironmentType::qa2);
    EXPECT_TRUE(exitStatuses_.empty()); // from the main queue, after the current work
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !exitStatuses_.empty(); }));
    EXPECT_EQ(exitStatuses_, std::vector<int>{0});
    EXPECT_EQ(events->messages().back(), "Setting environment to QA2 and terminating app");
    EXPECT_FALSE(fs::exists(secretFile));
    platform::UserDefaults reopened("standard", temp_.path() / "defaults");
    EXPECT_EQ(reopened.stringForKey("selectedEnvironment"), "QA2");
    EXPECT_FALSE(reopened.objectForKey("selectedPlanogramID"));
    EXPECT_FALSE(platform::UserDefaults(std::string(applicationGroupIdentifier), temp_.path() / "defaults")
                     .objectForKey("selectedPlanogramID"));
}

TEST_F(LifecycleLaunch, PendingContentPrefersTheSwapAndDisplayAnnouncesThePackage)
{
    launch();
    lifecycle_->cancelAllSequences();
    content_->lifecycle = lifecycle_.get();

    struct Case {
        bool flip;
        bool prices;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, true, {"flipContent"}},
        {false, true, {"refreshViews"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        content_->calls.clear();
        c.flip ? lifecycle_->mode().packageFlipPrepared() : lifecycle_->mode().packageFlipEnded();
        c.prices ? lifecycle_->mode().pricingUpdated() : lifecycle_->mode().pricingApplied();
        bool finished = false;
        lifecycle_->applyPendingContent([&] { finished = true; });
        EXPECT_TRUE(finished);
        EXPECT_EQ(content_->calls, c.calls);
        EXPECT_FALSE(lifecycle_->mode().isPackageFlipPrepared());
        EXPECT_FALSE(lifecycle_->mode().isPricingUpdated());
    }

    content_->calls.clear();
    int announced = 0;
    auto observation = platform::NotificationCenter::defaultCenter().observe(
        std::string(Lifecycle::packageChangedNotification), {}, std::nullopt, [&](const auto&) { ++announced; });
    lifecycle_->displayView();
    // No hours fetched at this start: those saved at an earlier one are validated as the content
    // shows.
    EXPECT_EQ(content_->calls, (std::vector<std::string>{"refreshStoreHours", "refreshViews"}));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(lifecycle_->mode().isNormalMode());
    EXPECT_FALSE(lifecycle_->mode().isFreshLaunch());

    vitrane::core::Store::StoreHours hours;
    hours.storeNumber = "R001";
    lifecycle_->session()->selectedStoreHours = hours;
    content_->calls.clear();
    lifecycle_->displayView();
    EXPECT_EQ(content_->calls, (std::vector<std::string>{"saveStoreHours R001", "refreshViews"}));
    EXPECT_EQ(announced, 2);
}
