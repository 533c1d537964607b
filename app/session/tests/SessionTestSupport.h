#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/folders/AppFolder.h"
#include "app/session/Session.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

namespace session_tests {

// Sessions over defaults suites, a packages folder and a secret store in a temporary folder.
class SessionFixture : public ::testing::Test {
protected:
    std::filesystem::path packages() const { return temp_.path() / "packages"; }
    std::filesystem::path defaultsFolder() const { return temp_.path() / "defaults"; }

    // The suites as the next run sees them on disk.
    std::shared_ptr<platform::UserDefaults> reopenStandard() const
    {
        return std::make_shared<platform::UserDefaults>("standard", defaultsFolder());
    }
    std::shared_ptr<platform::UserDefaults> reopenGroup() const
    {
        return std::make_shared<platform::UserDefaults>(
            std::string(vitrane::app::applicationGroupIdentifier), defaultsFolder());
    }

    std::unique_ptr<vitrane::app::Session> make(
        bool withGroup = true, std::shared_ptr<vitrane::app::Configuration> configuration = nullptr)
    {
        vitrane::app::Session::Collaborators collaborators;
        collaborators.packagesFolder = [this] { return packages(); };
        collaborators.legacySecretStore = secrets_;
        return std::make_unique<vitrane::app::Session>(
            std::move(configuration), standard_, withGroup ? group_ : nullptr, std::move(collaborators));
    }

    // Runs the session's start-up task to its end.
    static void finishStartUp(const vitrane::app::Session& session)
    {
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return session.hasFinishedStartUp(); }));
    }

    testsupport::TempFolder temp_{"app-session"};
    std::shared_ptr<platform::UserDefaults> standard_ = reopenStandard();
    std::shared_ptr<platform::UserDefaults> group_ = reopenGroup();
    std::shared_ptr<platform::SecretStore> secrets_ = platform::SecretStore::makeFileStore(temp_.path() / "secrets");
};

} // namespace session_tests
