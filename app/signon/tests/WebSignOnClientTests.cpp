#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>

#include "app/signon/SignOnCallback.h"
#include "app/signon/WebSignOnClient.h"
#include "platform/gtk/WindowHost.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/contentserver/ContentServer.h"
#include "testsupport/gtk/AtspiReader.h"
#include "testsupport/gtk/WindowTestSupport.h"

using namespace vitrane::app;
using testsupport::runMainLoopUntil;

namespace {

// Web processes start slowly under the sanitizers on a small machine.
constexpr auto pageDeadline = std::chrono::seconds(60);

constexpr const char* ticket = "U1QtNDItc2lnbmVkLW9u";

const char* signOnPage = R"(<!doctype html>
<html lang="en"><head><title>Sign on</title></head><body>
<form method="post" action="/signon/submit">
  <label>User name <input id="user" name="user" autocomplete="username" autofocus></label>
  <label>Password <input id="password" name="password" type="password"></label>
  <button type="submit">Sign On</button>
</form></body></html>)";

// One request through a client of its own, with the window it showed.
struct SignOnRun {
    std::shared_ptr<WebSignOnClient> client;
    platform::gtk::WindowHost* window = nullptr;
    platform::web::WebHost* page = nullptr;
    std::optional<SignOnResponse> answer;
    int answers = 0;
};

class WebSignOn : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }

    void SetUp() override
    {
        scriptSignOn(server_);
        std::filesystem::create_directories(deployment_.path() / "roots");
        ::setenv("VITRANE_DEPLOYMENT_DIR", deployment_.path().c_str(), 1);
    }

    // The service's sign-on form, its answer to the filled form, and a service that answers at
    // once without a ticket.
    static void scriptSignOn(testsupport::ContentServer& server)
    {
        server.script("GET", "/signon", testsupport::ScriptedAnswer{.body = signOnPage, .contentType = "text/html"});
        server.script("POST", "/signon/submit",
            testsupport::ScriptedAnswer{.status = 303,
                .contentType = "text/html",
                .headers = {{"Location", signOnCallbackFor(ticket, "staff1")}}});
        server.script("GET", "/signon/noticket",
            testsupport::ScriptedAnswer{.status = 302,
                .contentType = "text/html",
                .headers = {{"Location", std::string(signOnCallbackAddress) + "?user=staff1"}}});
    }

    void TearDown() override { ::unsetenv("VITRANE_DEPLOYMENT_DIR"); }

    // The server's root among the deployment's roots (beside a file that holds none).
    void trustServerRoot() { trustServerRoot(server_); }
    void trustServerRoot(const testsupport::ContentServer& server)
    {
        std::ofstream(deployment_.path() / "roots" / "retailer.pem") << server.chain().root.pem;
        std::ofstream(deployment_.path() / "roots" / "README") << "Roots of the retailer's test servers.\n";
    }

    SignOnRequest request(int environment = 1) const
    {
        SignOnRequest made;
        made.environment = environment;
        made.appID = 123456;
        made.fallbackAuthClientParameters = {{std::string(signOnClientMessageAppIDKey), std::string(64, 'a')}};
        return made;
    }

    std::unique_ptr<SignOnRun> start(std::optional<std::string> address, const SignOnRequest& made)
    {
        auto run = std::make_unique<SignOnRun>();
        auto* raw = run.get();
        WebSignOnClient::Settings settings;
        settings.addresses = [address](int) { return address; };
        settings.windowShown = [raw](platform::gtk::WindowHost& window, platform::web::WebHost& page) {
            raw->window = &window;
            raw->page = &page;
        };
        run->client = std::make_shared<WebSignOnClient>(std::move(settings));
        run->client->authenticate(made, [raw](SignOnResponse response) {
            raw->answer = std::move(response);
            ++raw->answers;
        });
        return run;
    }

    static bool answered(SignOnRun& run)
    {
        return runMainLoopUntil([&] { return run.answer.has_value(); }, pageDeadline);
    }

    // Waits until the page shows its form with the focus in the user name field.
    static bool formReady(SignOnRun& run)
    {
        const auto end = std::chrono::steady_clock::now() + pageDeadline;
        while (std::chrono::steady_clock::now() < end && run.client->isWindowOpen()) {
            std::optional<platform::web::EvaluationResult> result;
            run.page->evaluateJavaScript("document.hasFocus() && document.activeElement && document.activeElement.id",
                [&](const platform::web::EvaluationResult& r) { result = r; });
            runMainLoopUntil([&] { return result.has_value() || !run.client->isWindowOpen(); }, pageDeadline);
            if (result && result->json == "\"user\"")
                return true;
            runMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
        }
        return false;
    }

    static void type(platform::gtk::WindowHost& window, const std::string& text)
    {
        for (const char c : text) {
            if (c >= 'a' && c <= 'z')
                testsupport::gtk::pressKey(window, XK_a + (c - 'a'));
            else if (c >= '0' && c <= '9')
                testsupport::gtk::pressKey(window, XK_0 + (c - '0'));
            testsupport::runMainLoopUntil([] { return false; }, std::chrono::milliseconds(10));
        }
    }

    std::string signOnAddress(const std::string& path = "/signon") const { return server_.baseURL() + path; }
    static std::string signOnAddress(const testsupport::ContentServer& server, const std::string& path)
    {
        return server.baseURL() + path;
    }

    testsupport::ContentServer server_;
    testsupport::TempFolder deployment_{"vitrane-deployment"};
};

// The first node, depth first, of that name.
const testsupport::gtk::AtspiNode* named(const testsupport::gtk::AtspiNode& node, const std::string& name)
{
    if (node.name == name)
        return &node;
    for (const auto& child : node.children) {
        if (const auto* found = named(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

TEST_F(WebSignOn, StaffFillTheServicesFormAndTheTicketAndUserAreAnswered)
{
    trustServerRoot();
    auto run = start(signOnAddress(), request());
    ASSERT_TRUE(run->client->isWindowOpen());
    ASSERT_NE(run->window, nullptr);
    // The window says what it is to a screen reader and takes the keys into the page.
    auto* window = static_cast<GtkWindow*>(run->window->nativeWindow());
    EXPECT_STREQ(gtk_window_get_title(window), "Staff Sign-On");
    ASSERT_TRUE(formReady(*run));
    auto reader = testsupport::gtk::connectAtspiReader();
    ASSERT_TRUE(reader);
    const auto reading = testsupport::gtk::readOwnApplicationUntil(
        *reader, [](const testsupport::gtk::AtspiNode& tree) { return named(tree, "Staff Sign-On") != nullptr; });
    ASSERT_TRUE(reading.satisfied) << (reading.tree ? reading.tree->outline() : "no tree");
    EXPECT_EQ(named(*reading.tree, "Staff Sign-On")->description, "Sign on with your staff account. Escape cancels.");

    type(*run->window, "staff1");
    testsupport::gtk::pressKey(*run->window, XK_Tab);
    type(*run->window, "secret7");
    testsupport::gtk::pressKey(*run->window, XK_Return);
    ASSERT_TRUE(answered(*run));

    EXPECT_FALSE(run->answer->error) << run->answer->error->description;
    EXPECT_EQ(run->answer->serviceTicket, ticket);
    EXPECT_EQ(run->answer->userName, "staff1");
    EXPECT_EQ(run->answer->authType, 0);
    // The page was asked for with the callback, the application and the fallback parameters.
    const auto pages = server_.requests("/signon");
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front().parameter("service"), "vitrane-signon://callback");
    EXPECT_EQ(pages.front().parameter("appID"), "123456");
    EXPECT_EQ(pages.front().parameter("KLClientMessageAppID"), std::string(64, 'a'));
    const auto posted = server_.requests("/signon/submit");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted.front().body, "user=staff1&password=secret7");
    // Answered once; the window goes.
    EXPECT_TRUE(runMainLoopUntil([&] { return !run->client->isWindowOpen(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(run->answers, 1);
}

TEST_F(WebSignOn, EveryWayTheWindowEndsIsAnsweredOnce)
{
    enum class Action { escape, closeButton, cancel, none };
    struct Case {
        const char* name;
        bool trusted; // the server's root among the deployment's roots
        int environment;
        std::string path;
        bool serverGone;
        Action action;
        std::string domain;
        int code;
        bool pageLoads;
    };
    const Case cases[] = {
        {"Escape cancels", true, 1, "/signon", false, Action::escape, "KeyloomErrorDomain", -100, true},
        {"the close button cancels", true, 1, "/signon", false, Action::closeButton, "KeyloomErrorDomain", -100, true},
        {"the program cancels", true, 1, "/signon", false, Action::cancel, "KeyloomErrorDomain", -100, true},
        {"a page that does not load", true, 1, "/signon", true, Action::none, std::string(signOnWindowErrorDomain),
            -99999, false},
        {"a root the deployment lacks", false, 1, "/signon", false, Action::none, std::string(signOnWindowErrorDomain),
            -99999, false},
        {"production trusts the system's roots alone", true, 0, "/signon", false, Action::none,
            std::string(signOnWindowErrorDomain), -99999, false},
        {"a redirect without a ticket", true, 1, "/signon/noticket", false, Action::none, "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own per case: a certificate the window once trusted for a host is
        // trusted by the page's network process from then on (see WebSignOnClient.h).
        testsupport::ContentServer server;
        scriptSignOn(server);
        std::filesystem::remove_all(deployment_.path() / "roots");
        std::filesystem::create_directories(deployment_.path() / "roots");
        if (c.trusted)
            trustServerRoot(server);
        const std::string address = signOnAddress(server, c.path);
        if (c.serverGone)
            server.stop();
        auto run = start(address, request(c.environment));
        ASSERT_TRUE(run->window);
        if (c.action != Action::none) {
            ASSERT_TRUE(formReady(*run));
            if (c.action == Action::escape)
                testsupport::gtk::pressKey(*run->window, XK_Escape);
            else if (c.action == Action::closeButton)
                gtk_window_close(static_cast<GtkWindow*>(run->window->nativeWindow()));
            else
                run->client->cancel();
        }
        ASSERT_TRUE(answered(*run));
        if (c.domain.empty()) {
            EXPECT_FALSE(run->answer->error);
            EXPECT_FALSE(run->answer->serviceTicket);
            EXPECT_EQ(run->answer->userName, "staff1");
        } else {
            ASSERT_TRUE(run->answer->error);
            EXPECT_EQ(run->answer->error->domain, c.domain);
            EXPECT_EQ(run->answer->error->code, c.code);
            EXPECT_FALSE(run->answer->serviceTicket);
        }
        EXPECT_EQ(!server.requests(c.path).empty(), c.pageLoads);
        EXPECT_TRUE(runMainLoopUntil([&] { return !run->client->isWindowOpen(); }));
        testsupport::drainMainLoop();
        EXPECT_EQ(run->answers, 1);
        // A service that could be reached stays available for the next request.
        EXPECT_TRUE(run->client->isServiceAvailable());
    }
}

TEST_F(WebSignOn, WithoutAnAddressEveryRequestFailsAtOnceAndTheServiceIsUnavailable)
{
    for (const auto& address : {std::optional<std::string>(), std::optional<std::string>("http://sso.example/")}) {
        auto run = start(address, request());
        ASSERT_TRUE(run->answer);
        EXPECT_FALSE(run->window);
        ASSERT_TRUE(run->answer->error);
        EXPECT_EQ(run->answer->error->domain, signOnWindowErrorDomain);
        EXPECT_EQ(run->answer->error->code, -99999);
        EXPECT_FALSE(run->client->isServiceAvailable());
    }
}

TEST_F(WebSignOn, TheDelegatedTestIdentitySignsOnWithoutAWindowOnlyAtTheTestService)
{
    auto made = request(1);
    made.useDelegatedIdentity = true;
    made.userName = "kiosk-test";
    auto run = start(std::nullopt, made);
    ASSERT_TRUE(run->answer);
    EXPECT_FALSE(run->window);
    EXPECT_FALSE(run->answer->error);
    EXPECT_EQ(run->answer->userName, "kiosk-test");
    EXPECT_EQ(run->answer->serviceTicket, "a2lvc2stdGVzdA==");
    EXPECT_EQ(run->answer->authType, 0);

    // The production service takes no delegation: staff sign on in the window.
    trustServerRoot();
    made.environment = 0;
    auto production = start(signOnAddress(), made);
    EXPECT_FALSE(production->answer);
    EXPECT_TRUE(production->window);
    production->client->cancel();
    ASSERT_TRUE(production->answer);
    EXPECT_EQ(production->answer->error->code, -100);
}
