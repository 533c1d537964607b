#include <gtest/gtest.h>

#include "app/configuration/Configuration.h"
#include "app/server/KeyloomBrimholdManager.h"
#include "app/server/QVXEndpointAdapter.h"
#include "foundation/extensions/Base64.h"
#include "platform/defaults/UserDefaults.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/signon/ScriptedSignOnClient.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

using vitrane::app::EnvironmentType;
using vitrane::app::KeyloomBrimholdConfig;
using vitrane::app::KeyloomBrimholdManager;
using vitrane::app::SignOnError;
using vitrane::app::SignOnResponse;

namespace {

struct SignOnOutcome {
    bool success = false;
    std::optional<std::string> ticket;
    std::optional<std::string> userName;
    bool onMain = false;
    bool operator==(const SignOnOutcome& other) const
    {
        return success == other.success && ticket == other.ticket && userName == other.userName;
    }
};

class SignOnTest : public ::testing::Test {
protected:
    SignOnTest()
    {
        manager_ = std::make_unique<KeyloomBrimholdManager>(KeyloomBrimholdManager::Collaborators{
            .client = client_,
            .userDefaults = defaults_,
            .presentError = [this](const SignOnError& error) { alerts_.push_back(error.description); },
            .testUserName = [this] { return testUser_; },
        });
    }

    // Starts a sign-on; its outcomes are appended to the list.
    void start(std::vector<SignOnOutcome>& outcomes, bool allowCancellation = false)
    {
        manager_->authenticate(KeyloomBrimholdConfig::forEnvironment(EnvironmentType::qa, allowCancellation),
            [&outcomes](bool success, std::optional<std::string> ticket, std::optional<std::string> name) {
                outcomes.push_back(
                    {success, std::move(ticket), std::move(name), platform::DispatchQueue::isMainThread()});
            });
    }

    // One sign-on answered with the response; waits for its outcome and the alerts.
    std::vector<SignOnOutcome> signOn(const SignOnResponse& response, bool allowCancellation = false)
    {
        client_->script({response});
        std::vector<SignOnOutcome> outcomes;
        start(outcomes, allowCancellation);
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return !outcomes.empty(); }));
        testsupport::drainMainLoop();
        EXPECT_FALSE(manager_->isAuthRequestInFlight());
        return outcomes;
    }

    testsupport::TempFolder folder_{"signon"};
    std::shared_ptr<platform::UserDefaults> defaults_
        = std::make_shared<platform::UserDefaults>("standard", folder_.path());
    std::shared_ptr<testsupport::ScriptedSignOnClient> client_ = std::make_shared<testsupport::ScriptedSignOnClient>();
    testsupport::SystemEventRecorder events_{vitrane::ui::SystemEventType::error};
    std::vector<std::string> alerts_;
    std::optional<std::string> testUser_;
    std::unique_ptr<KeyloomBrimholdManager> manager_;
};

} // namespace

TEST(KeyloomBrimholdConfig, EnvironmentSettingsAndDeploymentValues)
{
    const auto production = KeyloomBrimholdConfig::forEnvironment(EnvironmentType::production, false);
    const auto staging = KeyloomBrimholdConfig::forEnvironment(EnvironmentType::staging, true);
    EXPECT_EQ(production.appID(), std::stoi(vitrane::app::applicationIdentifier()));
    EXPECT_EQ(production.appID(), staging.appID());
    EXPECT_TRUE(production.isProduction());
    EXPECT_FALSE(staging.isProduction());
    EXPECT_FALSE(production.allowCancellation());
    EXPECT_TRUE(staging.allowCancellation());
    EXPECT_EQ(production.clientMessageAppID(), vitrane::app::productionClientMessageAppID);
    EXPECT_EQ(staging.clientMessageAppID(), vitrane::app::testClientMessageAppID);
    for (const auto& identifier : {production.clientMessageAppID(), staging.clientMessageAppID()}) {
        EXPECT_EQ(identifier.size(), 64u);
        EXPECT_EQ(identifier.find_first_not_of("0123456789abcdef"), std::string::npos) << identifier;
    }
}

TEST_F(SignOnTest, TheRequestCarriesTheEnvironmentIdentifiersAndFallback)
{
    signOn({.userName = "amy", .serviceTicket = "t", .authType = 1});
    manager_->authenticate(KeyloomBrimholdConfig::forEnvironment(EnvironmentType::production, false), {});
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !manager_->isAuthRequestInFlight(); }));
    const auto requests = client_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].environment, 1);
    EXPECT_EQ(requests[1].environment, 0);
    EXPECT_EQ(requests[0].appID, std::stoi(vitrane::app::applicationIdentifier()));
    EXPECT_TRUE(requests[0].canUseFallbackAuth);
    EXPECT_EQ(requests[1].fallbackAuthClientParameters,
        (std::map<std::string, std::string>{{std::string(vitrane::app::signOnClientMessageAppIDKey),
            std::string(vitrane::app::productionClientMessageAppID)}}));
    EXPECT_FALSE(requests[0].useDelegatedIdentity);
    EXPECT_FALSE(requests[0].userName);
}

TEST_F(SignOnTest, TheTicketIsDecodedOnlyForAuthTypeZeroAndOnlyIntoUTF8)
{
    struct Case {
        const char* what;
        std::string ticket;
        int authType;
        std::string expected;
    };
    const std::string encoded = foundation::base64Encoded(std::string_view("ST-1234-abc"));
    const std::vector<Case> cases{
        {"Base64 of UTF-8, type 0", encoded, 0, "ST-1234-abc"},
        {"the same, type 1", encoded, 1, encoded},
        {"not Base64", "ST-12*34", 0, "ST-12*34"},
        {"Base64 of bytes that are not UTF-8", foundation::base64Encoded(std::string_view("\xff\xfe\x80")), 0,
            foundation::base64Encoded(std::string_view("\xff\xfe\x80"))},
        {"an empty ticket", "", 0, ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const auto outcomes = signOn({.userName = "amy", .serviceTicket = entry.ticket, .authType = entry.authType});
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], (SignOnOutcome{true, entry.expected, "amy"}));
        EXPECT_TRUE(outcomes[0].onMain);
    }
    EXPECT_TRUE(alerts_.empty());
    EXPECT_TRUE(events_.messages().empty());
}

TEST_F(SignOnTest, NoUserNameGivesTheUnknownUser)
{
    const auto outcomes = signOn({.serviceTicket = "t", .authType = 1});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (SignOnOutcome{true, "t", "UNKNOWN_USER"}));
}

TEST_F(SignOnTest, ErrorsFailOnceWithTheirAlertsAndCancellationsFailQuietly)
{
    const auto keyloom = std::string(vitrane::app::signOnErrorDomain);
    struct Case {
        const char* what;
        SignOnError error;
        bool allowCancellation;
        std::vector<std::string> events;
        bool alert;
    };
    const std::vector<Case> cases{
        {"a foreign domain", {"NSURLErrorDomain", -1009, "offline"}, false, {"Keyloom login error: offline"}, true},
        {"the service's error", {keyloom, 7, "locked"}, false, {"Keyloom login error: locked"}, true},
        {"an allowed cancellation", {keyloom, -100, "cancelled"}, true, {}, false},
        {"a cancellation not allowed", {keyloom, -100, "cancelled"}, false, {}, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        alerts_.clear();
        const auto before = events_.messages().size();
        const auto outcomes = signOn({.error = entry.error}, entry.allowCancellation);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], (SignOnOutcome{false, std::nullopt, std::nullopt}));
        const auto messages = events_.messages();
        EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end()),
            entry.events);
        EXPECT_EQ(alerts_.size(), entry.alert ? 1u : 0u);
    }
}

TEST_F(SignOnTest, ForeignErrorsGetTheCodeOfTheirOwn)
{
    const auto result = KeyloomBrimholdManager::readResponse({.error = SignOnError{"Elsewhere", -100, "x"}});
    ASSERT_TRUE(std::holds_alternative<KeyloomBrimholdManager::AuthenticationError>(result));
    EXPECT_EQ(std::get<KeyloomBrimholdManager::AuthenticationError>(result).code, -99999);
    const auto cancelled = KeyloomBrimholdManager::readResponse(
        {.error = SignOnError{std::string(vitrane::app::signOnErrorDomain), -100, "x"}});
    EXPECT_EQ(std::get<KeyloomBrimholdManager::AuthenticationError>(cancelled).code, -100);
}

TEST_F(SignOnTest, AnAnswerWithoutATicketFails)
{
    const auto outcomes = signOn({.userName = "amy", .authType = 0});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].success);
    EXPECT_EQ(events_.count("Could not get serviceTicket from authentication response"), 1u);
    EXPECT_EQ(alerts_.size(), 1u);
}

TEST_F(SignOnTest, ASecondCallWhileOneRunsHearsTheRunningOutcome)
{
    client_->setHolding(true);
    client_->script({{.userName = "amy", .serviceTicket = "t1", .authType = 1}});
    std::vector<SignOnOutcome> first;
    std::vector<SignOnOutcome> second;
    start(first);
    start(second);
    EXPECT_TRUE(manager_->isAuthRequestInFlight());
    EXPECT_EQ(client_->requests().size(), 1u) << "no second request";
    EXPECT_EQ(events_.count("isAuthRequestInFlight is already true"), 1u);
    client_->answerHeld();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !first.empty() && !second.empty(); }));
    EXPECT_EQ(first, (std::vector<SignOnOutcome>{{true, "t1", "amy"}}));
    EXPECT_EQ(second, first);

    // An answer after the request ended is dropped.
    client_->answerAgain({.userName = "eve", .serviceTicket = "t2", .authType = 1});
    testsupport::drainMainLoop();
    EXPECT_EQ(events_.count("HULO BUG!!! we've already completed"), 1u);
    EXPECT_EQ(first.size(), 1u);
}

// Automated runs ("isExecutingTest") sign the test service's configured test user on; without one,
// without the switch, or at the production service, the request asks as for anyone.
TEST_F(SignOnTest, TestRunsSignTheConfiguredTestUserOnAtTheTestServiceOnly)
{
    struct Case {
        const char* what;
        bool executingTest;
        std::optional<std::string> testUser;
        EnvironmentType environment;
        bool delegated;
    };
    const Case cases[] = {
        {"a test run with a test user", true, "kiosk-test", EnvironmentType::qa, true},
        {"a test run without a test user", true, std::nullopt, EnvironmentType::qa, false},
        {"a test run with an empty test user", true, "", EnvironmentType::qa, false},
        {"no test run", false, "kiosk-test", EnvironmentType::qa, false},
        {"a test run at the production service", true, "kiosk-test", EnvironmentType::production, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        defaults_->set("isExecutingTest", c.executingTest);
        testUser_ = c.testUser;
        client_->script({SignOnResponse{.serviceTicket = "t", .authType = 1}});
        bool answered = false;
        manager_->authenticate(KeyloomBrimholdConfig::forEnvironment(c.environment, false),
            [&](bool, std::optional<std::string>, std::optional<std::string>) { answered = true; });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answered; }));
        const auto request = client_->requests().back();
        EXPECT_EQ(request.useDelegatedIdentity, c.delegated);
        EXPECT_EQ(request.userName, c.delegated ? c.testUser : std::nullopt);
        EXPECT_EQ(request.environment, c.environment == EnvironmentType::production ? 0 : 1);
    }
}

TEST_F(SignOnTest, TheProgramsClientWithoutASignOnAddressFailsAtOnceWithAnAlert)
{
    KeyloomBrimholdManager manager(
        {.presentError = [this](const SignOnError& error) { alerts_.push_back(error.description); }});
    std::optional<bool> success;
    manager.authenticate(KeyloomBrimholdConfig::forEnvironment(EnvironmentType::qa, true),
        [&](bool ok, std::optional<std::string>, std::optional<std::string>) { success = ok; });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return success.has_value(); }));
    testsupport::drainMainLoop();
    EXPECT_FALSE(*success);
    EXPECT_EQ(alerts_,
        std::vector<std::string>{
            "No sign-on address is configured for the test service (\"Environments.<environment>.signOnURL\")."});

    // Signing out asks nothing of the service and answers later, on the main queue.
    bool signedOut = false;
    manager.logout([&] { signedOut = platform::DispatchQueue::isMainThread(); });
    EXPECT_FALSE(signedOut);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return signedOut; }));
}
