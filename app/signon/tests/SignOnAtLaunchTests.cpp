#include <gtest/gtest.h>

#include <cstdlib>

#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/server/KeyloomBrimholdConfig.h"
#include "app/server/QVXEndpointAdapter.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace vitrane::app;
using startup_tests::StartupFixture;

namespace {

class SignOnAtLaunch : public StartupFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
        // The pointer away from where the sign-on window opens (centred): with the pointer over
        // it, its page's first load is now and then cancelled, a fault of its own.
        ASSERT_TRUE(testsupport::gtk::movePointerTo(1919, 1079));
        StartupFixture::SetUp();
    }
    void TearDown() override
    {
        StartupFixture::TearDown();
        ::unsetenv("VITRANE_DEPLOYMENT_DIR");
    }
};

} // namespace

// With a sign-on address the program's own client signs staff on: its window opens the
// environment's sign-on page, with no alert that no service exists.
TEST_F(SignOnAtLaunch, TheProgramsClientOpensTheEnvironmentsSignOnPage)
{
    using Dictionary = PropertyListValue::Dictionary;
    // The deployment's roots vouch for the test content server, where "QA" has its sign-on page.
    testsupport::TempFolder deployment("vitrane-deployment");
    std::filesystem::create_directories(deployment.path() / "roots");
    std::ofstream(deployment.path() / "roots" / "retailer.pem") << server_.chain().root.pem;
    ::setenv("VITRANE_DEPLOYMENT_DIR", deployment.path().c_str(), 1);
    const Dictionary shipped{{"Environments",
        Dictionary{{"PROD", Dictionary{{"host", server_.host()}}},
            {"QA", Dictionary{{"host", server_.host()}, {"signOnURL", server_.baseURL() + "/signon"}}}}}};
    const auto text = xmlPropertyList(shipped);
    ASSERT_TRUE(text);
    std::ofstream(temp_.path() / "resources" / "Configuration.plist", std::ios::binary) << *text;
    server_.script("GET", "/signon",
        testsupport::ScriptedAnswer{
            .body = "<!doctype html><title>Sign on</title><form><input name=user></form>", .contentType = "text/html"});
    // Builder preview without saved credentials: the root check is skipped, staff sign on.
    useEnvironmentQA();
    standard_->set("isBuilderPreviewMode", true);
    auto given = collaborators();
    given.signOnClient = nullptr;
    launch(std::move(given));

    ASSERT_TRUE(
        testsupport::runMainLoopUntil([&] { return !server_.requests("/signon").empty(); }, std::chrono::seconds(60)));
    const auto page = server_.requests("/signon").front();
    EXPECT_EQ(page.parameter("service"), "vitrane-signon://callback");
    EXPECT_EQ(page.parameter("appID"), applicationIdentifier());
    EXPECT_EQ(page.parameter("KLClientMessageAppID"), signOnClientMessageAppID(false));
    EXPECT_TRUE(alerts_->alerts.empty()) << loggedProblems();
    EXPECT_EQ(logCount("starting task: keyloomTask"), 1u) << loggedProblems();
    EXPECT_FALSE(logged("No sign-on service"));
    EXPECT_TRUE(running(Lifecycle::Sequence::delivery));
}

// An automated run ("isExecutingTest") in a test environment whose configuration names a test
// user: the lifecycle hands the program's client that user as the delegated identity, no window
// opens, and the device authorises with the ticket made for that user.
TEST_F(SignOnAtLaunch, AnAutomatedRunSignsTheEnvironmentsTestUserOnWithoutAWindow)
{
    using Dictionary = PropertyListValue::Dictionary;
    const Dictionary shipped{{"Environments",
        Dictionary{{"PROD", Dictionary{{"host", server_.host()}, {"signOnTestUserName", "production-user"}}},
            {"QA", Dictionary{{"host", server_.host()}, {"signOnURL", server_.baseURL() + "/signon"},
                       {"signOnTestUserName", "kiosk-test"}}}}}};
    const auto text = xmlPropertyList(shipped);
    ASSERT_TRUE(text);
    std::ofstream(temp_.path() / "resources" / "Configuration.plist", std::ios::binary) << *text;
    useEnvironmentQA();
    standard_->set("isBuilderPreviewMode", true);
    standard_->set("isExecutingTest", true);
    auto given = collaborators();
    given.signOnClient = nullptr;
    launch(std::move(given));

    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !server_.requests("/api/v1/authenticate").empty(); }, std::chrono::seconds(60)));
    const auto body = server_.requests("/api/v1/authenticate").front().body;
    EXPECT_NE(body.find("kiosk-test"), std::string::npos) << body;
    EXPECT_TRUE(logged("Keyloom login success for kiosk-test"));
    EXPECT_TRUE(server_.requests("/signon").empty());
    EXPECT_TRUE(alerts_->alerts.empty());
}
