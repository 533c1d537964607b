#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/server/AuthTokenSettings.h"
#include "app/session/Session.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"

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
        collaborators.copyLegacyItemsToNewLocation = [this] {
            ++copies_;
            installed_ = legacy_;
            return true;
        };
        lifecycle_ = Lifecycle::launch(std::move(collaborators));
        return lifecycle_;
    }

    bool running(Lifecycle::Sequence sequence) const { return lifecycle_->sequencer(sequence).isRunning(); }

    testsupport::TempFolder temp_{"app-lifecycle"};
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<platform::UserDefaults> group_ = std::make_shared<platform::UserDefaults>(
        std::string(applicationGroupIdentifier), temp_.path() / "defaults");
    std::shared_ptr<platform::SecretStore> legacySecrets_
        = platform::SecretStore::makeFileStore(temp_.path() / "legacy-secrets");
    std::shared_ptr<platform::SecretStore> credentials_
        = platform::SecretStore::makeFileStore(temp_.path() / "credentials");
    std::optional<fs::path> installed_;
    std::optional<fs::path> legacy_;
    std::atomic<int> copies_{0};
    std::shared_ptr<Lifecycle> lifecycle_;
};

} // namespace

TEST_F(LifecycleLaunch, BuilderPreviewSavesTheCredentialsToTheSecretStoreAndRunsDelivery)
{
    standard_->setArgumentDomain(platform::UserDefaults::argumentDomain({"vitrane", "-isBuilderPreviewMode", "YES",
        "-builderPreviewPackageURL", "file:///p", "-qvxAuthToken", "token", "-deviceSharedSecretKey", "shared",
        "-deviceID", "42", "-selectedEnvironment", "QA2"}));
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
    EXPECT_TRUE(lifecycle_->isBuilderPreviewMode);
    EXPECT_EQ(lifecycle_->builderPreviewPackageURL, "file:///p");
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
