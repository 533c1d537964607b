// The web bridge's application side against a session of the test's own (its start and stop, the
// log lines and errors it forwards) and the shared session's web views under the display.
#include <gtest/gtest.h>

#include <memory>

#include "app/signkit/SignKitManager.h"
#include "platform/defaults/UserDefaults.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/session/Session.h"

using foundation::logging::Level;
using vitrane::app::SignKitManager;
namespace webbridge = vitrane::webbridge;

namespace {

class SignKitManagerStartStop : public ::testing::Test {
protected:
    std::shared_ptr<SignKitManager> make(bool profiles = false)
    {
        return SignKitManager::make(SignKitManager::Collaborators{
            .session = &session,
            .userDefaults = defaults,
            .hasInstalledProfiles = [profiles] { return profiles; },
        });
    }
    void setRoute() { defaults->set(std::string(SignKitManager::userSelectionLocaleWebViewRouteKey), "fr/home"); }
    bool hasRoute() const
    {
        return defaults->stringForKey(std::string(SignKitManager::userSelectionLocaleWebViewRouteKey)).has_value();
    }

    testsupport::TempFolder folder{"signkit-manager"};
    std::shared_ptr<platform::UserDefaults> defaults
        = std::make_shared<platform::UserDefaults>("standard", folder.path() / "defaults");
    webbridge::Session session;
};

} // namespace

TEST_F(SignKitManagerStartStop, StartConfiguresTheSessionForThePackageAndStopClearsItBothForgetTheRoute)
{
    const auto manager = make();
    setRoute();
    manager->startSession("file:///packages/Demo.qvpkg", "fr_CA");
    EXPECT_FALSE(hasRoute());
    ASSERT_TRUE(session.configuration().has_value());
    EXPECT_EQ(*session.configuration(),
        (webbridge::SKConfiguration{.baseResourcePath = "file:///packages/Demo.qvpkg",
            .preferredIndexFileDirectory = "fr_CA",
            .scriptName = "SignKit",
            .scheme = "SignKit"}));
    EXPECT_EQ(session.sessionStatus(), webbridge::SKSessionStatus::initialized);
    EXPECT_EQ(session.messageDelegate().get(), manager.get());
    EXPECT_EQ(session.errorDelegate().get(), manager.get());
    EXPECT_EQ(session.logDelegate().get(), manager.get());

    testsupport::LogRecorder log;
    setRoute();
    manager->stopAndCleanup();
    EXPECT_FALSE(hasRoute());
    EXPECT_FALSE(session.configuration().has_value());
    EXPECT_EQ(session.sessionStatus(), webbridge::SKSessionStatus::inactive);
    EXPECT_EQ(session.messageDelegate(), nullptr);
    EXPECT_EQ(log.messages(Level::debug), std::vector<std::string>{"SignKit: Removed all preloaded web views."});
}

TEST_F(SignKitManagerStartStop, ForwardedLinesCarryThePrefixAndDebugPassesOnlyWithProfiles)
{
    struct Case {
        bool profiles;
        std::vector<std::string> debugLines;
    };
    for (const auto& c : {Case{false, {}}, Case{true, {"SignKit: details"}}}) {
        const auto manager = make(c.profiles);
        manager->startSession("file:///p.qvpkg", "en_US");
        EXPECT_EQ(manager->logLevel(), c.profiles ? webbridge::Logger::Level::debug : webbridge::Logger::Level::info);
        testsupport::LogRecorder log;
        webbridge::Logger::debug("details");
        webbridge::Logger::warning("careful");
        webbridge::ErrorObject error;
        error.domain = "SignKitErrorDomain.session";
        error.code = 101;
        error.localizedDescription = "not configured";
        manager->didReport(error);
        EXPECT_EQ(log.messages(Level::debug), c.debugLines);
        EXPECT_EQ(log.messages(Level::warning), std::vector<std::string>{"SignKit: careful"});
        const auto errors = log.messages(Level::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("SignKit: ", 0), 0u);
        EXPECT_NE(errors[0].find("not configured"), std::string::npos);
        manager->stopAndCleanup();
        // A stopped session forwards nothing.
        testsupport::LogRecorder after;
        webbridge::Logger::warning("gone");
        EXPECT_TRUE(after.messages().empty());
    }
}
