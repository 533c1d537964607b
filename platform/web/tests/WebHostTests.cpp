#include <gtest/gtest.h>

#include <webkit/webkit.h>

#include <X11/keysym.h>

#include <fstream>
#include <vector>

#include "platform/gtk/WindowHost.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/web/FolderServer.h"
#include "platform/web/WebHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/gtk/WindowTestSupport.h"
#include "testsupport/ui/UiTestSupport.h"

using namespace platform::ui;
using platform::web::EvaluationResult;
using platform::web::FolderServer;
using platform::web::MessageReply;
using platform::web::WebHost;
using testsupport::runMainLoopUntil;
using testsupport::ui::sameColor;

namespace {

// Web processes start slowly under the sanitizers on a small machine.
constexpr auto pageDeadline = std::chrono::seconds(60);

void write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

EvaluationResult evaluate(WebHost& host, const std::string& script)
{
    std::optional<EvaluationResult> result;
    host.evaluateJavaScript(script, [&](const EvaluationResult& r) { result = r; });
    runMainLoopUntil([&] { return result.has_value(); }, pageDeadline);
    return result.value_or(EvaluationResult{false, "", "no answer"});
}

// Evaluates `expression` until it gives `expected` (as JSON text).
bool waitForValue(WebHost& host, const std::string& expression, const std::string& expected)
{
    auto end = std::chrono::steady_clock::now() + pageDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (evaluate(host, expression).json == expected) {
            return true;
        }
        runMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    return false;
}

bool waitForLoad(WebHost& host)
{
    return runMainLoopUntil([&] { return !host.isLoading() && !host.uri().empty(); }, pageDeadline);
}

} // namespace

TEST(FolderServer, ResolvesPathsInsideItsFolderAndRefusesEveryWayOut)
{
    testsupport::TempFolder temp;
    auto root = temp.path() / "package";
    write(root / "index.html", "<p>hi</p>");
    write(root / "img" / "a b.png", "png");
    write(temp.path() / "secret.txt", "secret");
    std::filesystem::create_symlink(temp.path() / "secret.txt", root / "out.txt");
    std::filesystem::create_symlink(root / "index.html", root / "alias.html");
    std::filesystem::create_directory_symlink(temp.path(), root / "up");

    const std::pair<const char*, const char*> allowed[] = {
        {"/index.html", "index.html"}, {"index.html", "index.html"}, {"/img/a%20b.png", "img/a b.png"},
        {"/./img//a%20b.png", "img/a b.png"}, {"/index.html?v=2#top", "index.html"},
        {"/alias.html", "index.html"}, // a link that stays inside
    };
    for (const auto& [path, file] : allowed) {
        auto resolved = platform::web::resolveInsideFolder(root, path);
        ASSERT_TRUE(resolved) << path;
        EXPECT_EQ(*resolved, std::filesystem::canonical(root / file)) << path;
    }
    const char* refused[] = {"/../secret.txt", "/img/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E/secret.txt",
        "/..%2fsecret.txt", "/%2e%2e%2fsecret.txt", "/img%2f..%2f..%2fsecret.txt", "/index.html%00.png", "/%zz.html",
        "/out.txt", "/up/secret.txt", "/missing.html"};
    for (const char* path : refused) {
        EXPECT_FALSE(platform::web::resolveInsideFolder(root, path)) << path;
    }

    FolderServer server(root);
    auto page = server.serve({"package:/index.html", "/index.html", "GET", {}});
    EXPECT_FALSE(page.isFailure());
    EXPECT_EQ(page.contentType, "text/html");
    EXPECT_TRUE(server.serve({"package:/img", "/img", "GET", {}}).isFailure()) << "a folder is not a file";
    EXPECT_TRUE(server.serve({"package:/../secret.txt", "/../secret.txt", "GET", {}}).isFailure());

    const std::pair<const char*, const char*> types[] = {{"a.html", "text/html"}, {"a.JS", "text/javascript"},
        {"a.json", "application/json"}, {"a.woff2", "font/woff2"}, {"a.ttf", "font/ttf"}, {"a.mp3", "audio/mpeg"},
        {"a.mp4", "video/mp4"}, {"a.webm", "video/webm"}, {"a.unknownkind", ""}, {"noextension", ""}};
    for (const auto& [name, type] : types) {
        EXPECT_EQ(platform::web::knownMimeTypeForFile(name), type) << name;
    }
    EXPECT_EQ(platform::web::mimeTypeForFile("a.unknownkind"), "application/octet-stream");
}

TEST(WebHost, AnAnswerWithPartOfAFileStreamsOnlyThatPart)
{
    testsupport::TempFolder temp;
    write(temp.path() / "ten.bin", "0123456789");
    write(temp.path() / "index.html", "<html><body>parts</body></html>");
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    host->registerScheme("parts", [&](const platform::web::SchemeRequest& request, auto respond) {
        platform::web::SchemeResponse answer;
        answer.contentType = "text/html";
        answer.file = temp.path() / "index.html";
        if (request.path != "/index.html") {
            answer.contentType = "text/plain";
            answer.file = temp.path() / "ten.bin";
            answer.status = 206;
            answer.headers = {{"Content-Range", "bytes 4-6/10"}, {"Accept-Ranges", "bytes"}};
            answer.fileOffset = request.path == "/middle.txt" ? 4 : 8;
            answer.fileLength = request.path == "/middle.txt" ? std::optional<std::uint64_t>(3) : 100;
        }
        respond(answer);
    });
    host->load("parts:/index.html");
    ASSERT_TRUE(waitForLoad(*host));
    evaluate(*host, R"(Promise.all(["middle.txt", "tail.txt"].map(p => fetch(p).then(r =>
        r.text().then(t => r.status + ":" + r.headers.get("Content-Range") + ":" + t)))).then(parts => {
        window.parts = parts.join("|"); }); 0)");
    ASSERT_TRUE(waitForValue(*host, "typeof window.parts", R"("string")"));
    EXPECT_EQ(evaluate(*host, "window.parts").json, R"("206:bytes 4-6/10:456|206:bytes 4-6/10:89")");
}

TEST(WebHost, APageCallsTheApplicationGetsItsRepliesAndJavaScriptReadsThemBack)
{
    testsupport::TempFolder temp;
    write(temp.path() / "index.html", R"(<html><body>
<p id="text"></p><p id="json"></p><p id="error"></p><p id="dropped"></p>
<script>
const app = window.webkit.messageHandlers.app;
const show = (id) => (value) => { document.getElementById(id).textContent = value; };
app.postMessage({ask: "text"}).then(show("text"));
app.postMessage({ask: "json"}).then(v => show("json")(v.sum));
app.postMessage({ask: "error"}).catch(e => show("error")(e.message));
app.postMessage({ask: "nothing"}).catch(e => show("dropped")(e.message));
</script></body></html>)");
    auto host = WebHost::create();
    ASSERT_TRUE(host) << "no display";
    host->addUserScript("window.injected = 'by the app';", WebHost::InjectionTime::documentStart);
    std::vector<std::string> bodies;
    host->addMessageHandler("app", [&](const std::string& body, MessageReply reply) {
        bodies.push_back(body);
        if (body == R"({"ask":"text"})") {
            reply.answer("hello from the app");
        } else if (body == R"({"ask":"json"})") {
            // Answered later, from another thread, as commands are.
            std::thread([reply] { reply.answerJson(R"({"sum": 42})"); }).detach();
        } else if (body == R"({"ask":"error"})") {
            reply.fail("not today");
        }
    });
    ASSERT_TRUE(host->loadFile(temp.path() / "index.html", temp.path()));
    ASSERT_TRUE(waitForLoad(*host));
    EXPECT_EQ(host->uri(), "vitrane-local:/index.html");

    EXPECT_TRUE(waitForValue(*host, "document.getElementById('text').textContent", R"("hello from the app")"));
    EXPECT_TRUE(waitForValue(*host, "document.getElementById('json').textContent", R"("42")"));
    EXPECT_TRUE(waitForValue(*host, "document.getElementById('error').textContent", R"("not today")"));
    EXPECT_TRUE(
        waitForValue(*host, "document.getElementById('dropped').textContent", R"("The message was not answered.")"));
    EXPECT_EQ(bodies.size(), 4u);
    EXPECT_EQ(evaluate(*host, "window.injected").json, R"("by the app")");

    EvaluationResult broken = evaluate(*host, "this is not JavaScript");
    EXPECT_FALSE(broken.ok);
    EXPECT_FALSE(broken.error.empty());
    EXPECT_TRUE(evaluate(*host, "undefined").ok);

    // A file outside the folder is not loaded at all.
    write(temp.path() / "inner" / "index.html", "<p>inner</p>");
    EXPECT_FALSE(host->loadFile(temp.path() / "index.html", temp.path() / "inner"));
}

TEST(WebHost, OnlyTrustedPagesMayCallTheApplication)
{
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    int calls = 0;
    host->addMessageHandler("app", [&](const std::string&, MessageReply reply) {
        ++calls;
        reply.answer("yes");
    });
    host->loadHtml(R"(<p id="r"></p><script>
window.webkit.messageHandlers.app.postMessage("hi").then(v => r.textContent = v, e => r.textContent = e.message);
</script>)",
        "https://elsewhere.invalid/");
    EXPECT_TRUE(
        waitForValue(*host, "document.getElementById('r').textContent", R"("This page may not send messages.")"));
    EXPECT_EQ(calls, 0);
}

TEST(WebHost, ARefusedNavigationDoesNotHappen)
{
    testsupport::TempFolder temp;
    write(temp.path() / "index.html", "<p>start</p>");
    write(temp.path() / "allowed.html", "<p>allowed</p>");
    write(temp.path() / "refused.html", "<p>refused</p>");
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    std::vector<std::string> asked;
    std::vector<std::string> windows;
    host->setNavigationPolicy([&](const platform::web::Navigation& n) {
        (n.newWindow ? windows : asked).push_back(n.uri);
        return n.uri.find("refused") == std::string::npos;
    });
    ASSERT_TRUE(host->loadFile(temp.path() / "index.html", temp.path()));
    ASSERT_TRUE(waitForLoad(*host));

    evaluate(*host, "location.href = 'refused.html'");
    EXPECT_TRUE(runMainLoopUntil([&] { return asked.size() >= 2; }, pageDeadline));
    EXPECT_EQ(asked.back(), "vitrane-local:/refused.html");
    EXPECT_TRUE(waitForValue(*host, "document.body.textContent", R"("start")"));
    EXPECT_EQ(host->uri(), "vitrane-local:/index.html");

    // A kiosk has one window: a new one never opens, here or elsewhere, allowed or not; the
    // policy hears of it.
    evaluate(*host, "window.open('refused.html')");
    evaluate(*host, "window.open('allowed.html')");
    EXPECT_TRUE(runMainLoopUntil([&] { return windows.size() >= 2; }, pageDeadline));
    EXPECT_EQ(windows, (std::vector<std::string>{"vitrane-local:/refused.html", "vitrane-local:/allowed.html"}));
    testsupport::drainMainLoop();
    EXPECT_TRUE(waitForValue(*host, "document.body.textContent", R"("start")"));
    EXPECT_EQ(host->uri(), "vitrane-local:/index.html");
}

// Nothing opens a second window even with no policy at all.
TEST(WebHost, NoNewWindowOpensWithoutAPolicy)
{
    testsupport::TempFolder temp;
    write(temp.path() / "index.html", R"(<p id="p">start</p><script>window.marker = 1;</script>)");
    write(temp.path() / "other.html", "<p>other</p>");
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->loadFile(temp.path() / "index.html", temp.path()));
    ASSERT_TRUE(waitForLoad(*host));
    // The second open follows the first in the page's own order: once it has run, so has the
    // first's request.
    evaluate(*host, "window.open('other.html'); window.opened = window.open('other.html') === null; 0");
    EXPECT_TRUE(waitForValue(*host, "window.opened", "true"));
    testsupport::drainMainLoop();
    EXPECT_EQ(host->uri(), "vitrane-local:/index.html");
    EXPECT_EQ(evaluate(*host, "window.marker").json, "1");
}

// A page cannot hand the application more than it takes: an oversized message is refused before
// any handler sees it.
TEST(WebHost, AnOversizedMessageIsRefusedBeforeAnyHandler)
{
    testsupport::TempFolder temp;
    write(temp.path() / "index.html", "<p>messages</p>");
    auto host = WebHost::create(
        {.inspectable = false, .showsScrollIndicators = true, .trustedOrigins = {}, .maxMessageBytes = 1000});
    ASSERT_TRUE(host);
    std::vector<std::size_t> sizes;
    host->addMessageHandler("app", [&](const std::string& body, MessageReply reply) {
        sizes.push_back(body.size());
        reply.answer("taken");
    });
    ASSERT_TRUE(host->loadFile(temp.path() / "index.html", temp.path()));
    ASSERT_TRUE(waitForLoad(*host));
    evaluate(*host, R"(const app = window.webkit.messageHandlers.app;
app.postMessage("x".repeat(998)).then(v => { window.fits = v; }, e => { window.fits = e.message; });
app.postMessage("x".repeat(999)).then(v => { window.big = v; }, e => { window.big = e.message; });
app.postMessage("x".repeat(64 * 1024 * 1024)).then(v => { window.huge = v; }, e => { window.huge = e.message; }); 0)");
    EXPECT_TRUE(waitForValue(*host, "window.fits", R"("taken")"));
    EXPECT_TRUE(waitForValue(*host, "window.big", R"("The message is too large.")"));
    EXPECT_TRUE(waitForValue(*host, "window.huge", R"("The message is too large.")"));
    EXPECT_EQ(sizes, std::vector<std::size_t>{1000});

    // Lists and objects too; none of these is written out whole to be measured: a message is
    // written only when it may fit, and one that then proves too long by its escapes (600 quotes
    // are 1202 bytes of JSON) is a bounded copy.
    evaluate(*host, R"(const post = window.webkit.messageHandlers.app;
const cases = {list: new Array(2 * 1024 * 1024).fill(0), nested: {text: "x".repeat(64 * 1024 * 1024)},
    keys: Object.fromEntries(Array.from({length: 200000}, (_, i) => ["k" + i, i])), escaped: '"'.repeat(600),
    object: {ask: "x".repeat(900)}};
window.replies = {};
for (const [name, body] of Object.entries(cases))
    post.postMessage(body).then(v => { window.replies[name] = v; }, e => { window.replies[name] = e.message; }); 0)");
    ASSERT_TRUE(waitForValue(*host, "Object.keys(window.replies).length", "5"))
        << evaluate(*host, "JSON.stringify(window.replies)").json;
    EXPECT_EQ(evaluate(*host, "JSON.stringify(window.replies, Object.keys(window.replies).sort())").json,
        R"("{\"escaped\":\"The message is too large.\",\"keys\":\"The message is too large.\",)"
        R"(\"list\":\"The message is too large.\",\"nested\":\"The message is too large.\",)"
        R"(\"object\":\"taken\"}")");
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 910}));
    EXPECT_EQ(host->longestMessageText(), 1202u);
}

TEST(WebHost, APackagePageLoadsItsFilesThroughTheSchemeAndNothingOutsideItsFolder)
{
    testsupport::TempFolder temp;
    auto package = temp.path() / "package";
    write(temp.path() / "secret.txt", "the secret");
    std::filesystem::create_directories(package / "img");
    testsupport::ui::renderToPng(View(Color::red()), {8, 8}, (package / "img" / "dot.png").string());
    std::filesystem::create_symlink(temp.path() / "secret.txt", package / "link.txt");
    write(package / "index.html", R"(<html><body><img id="dot" src="img/dot.png"><script src="js/app.js"></script>
</body></html>)");
    write(package / "js" / "app.js", R"(
window.scriptRan = true;
const attempts = ["../secret.txt", "%2e%2e/secret.txt", "..%2fsecret.txt", "%2e%2e%2fsecret.txt",
                  "img/..%2f..%2fsecret.txt", "link.txt", "/..%2f..%2fsecret.txt"];
Promise.all(attempts.map(p => fetch(p).then(r => r.text()).catch(() => "refused")))
  .then(results => { window.reads = results.join("|"); });
)");
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    std::vector<std::string> paths;
    FolderServer server(package);
    host->registerScheme("Package", [&](const platform::web::SchemeRequest& request, auto respond) {
        paths.push_back(request.path);
        respond(server.serve(request));
    });
    host->load("package:/index.html");
    ASSERT_TRUE(waitForLoad(*host));

    EXPECT_TRUE(waitForValue(*host, "window.scriptRan === true", "true"));
    EXPECT_TRUE(waitForValue(*host, "document.getElementById('dot').naturalWidth", "8"));
    ASSERT_TRUE(waitForValue(*host, "typeof window.reads", R"("string")"));
    std::string reads = evaluate(*host, "window.reads").json;
    EXPECT_EQ(reads.find("the secret"), std::string::npos) << reads;
    EXPECT_EQ(reads, R"("refused|refused|refused|refused|refused|refused|refused")");
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/img/dot.png"), paths.end());
}

TEST(WebHost, HeadlessItDrawsAStandInAndInAWindowThePageItself)
{
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    host->loadHtml("<body style='margin:0;background:rgb(0,128,255)'></body>", "https://example.invalid/");
    ASSERT_TRUE(waitForLoad(*host));

    View page = VStack(
        HorizontalAlignment::center, 0, {View(Color::red()).frame(300, 100), host->view().frame(300, 200).id("web")});
    EXPECT_NE(page.description().find("NativeHost(web: https://example.invalid/)"), std::string::npos);
    ViewHost headless(page, {300, 300});
    Bitmap standIn = headless.render();
    EXPECT_TRUE(sameColor(standIn.pixel(5, 105), Color::gray(0.93), 0.03)) << standIn.pixel(5, 105).description();

    auto window = platform::gtk::WindowHost::create(page, platform::gtk::WindowOptions{.size = Size{300, 300}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    // The page draws in its own process; wait until the window shows it.
    Color blue = Color::rgb(0, 128 / 255.0, 1);
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        *window,
        [&](const Bitmap& shot) {
            return sameColor(shot.pixel(150, 200), blue, 0.03) && sameColor(shot.pixel(150, 50), Color::red());
        },
        pageDeadline))
        << window->screenshot().pixel(150, 200).description();
    std::optional<Bitmap> snapshot;
    host->snapshot([&](Bitmap b) { snapshot = b; });
    ASSERT_TRUE(runMainLoopUntil([&] { return snapshot.has_value(); }, pageDeadline));
    EXPECT_EQ(snapshot->width(), 300);
    EXPECT_TRUE(sameColor(snapshot->pixel(150, 100), blue, 0.03));
}

// A page whose web process ends (here ended by the test, as a crash would) leaves the program
// running and shows the error page in its place, at the same address; the next page loads in a new
// process.
TEST(WebHost, APageWhoseProcessEndsShowsTheErrorPageAndTheNextPageLoads)
{
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    std::vector<platform::web::LoadEvent> ended;
    host->setLoadHandler([&](const platform::web::LoadEvent& event) {
        if (event.kind == platform::web::LoadEvent::Kind::processEnded)
            ended.push_back(event);
    });
    host->loadHtml("<body style='margin:0;background:rgb(0,128,255)'></body>", "https://example.invalid/first");
    ASSERT_TRUE(waitForLoad(*host));
    auto window = platform::gtk::WindowHost::create(
        host->view().frame(300, 200), platform::gtk::WindowOptions{.size = Size{300, 200}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    const Color blue = Color::rgb(0, 128 / 255.0, 1);
    ASSERT_TRUE(testsupport::gtk::waitForScreenshot(
        *window, [&](const Bitmap& shot) { return sameColor(shot.pixel(150, 100), blue, 0.03); }, pageDeadline));

    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(host->widget()));
    ASSERT_TRUE(runMainLoopUntil([&] { return !ended.empty(); }, pageDeadline));
    EXPECT_EQ(ended.front().uri, "https://example.invalid/first");
    EXPECT_EQ(ended.front().error, "The page's process ended.");
    EXPECT_TRUE(waitForValue(*host, "document.body.textContent", R"("The page's process ended.")"));
    EXPECT_EQ(host->uri(), "https://example.invalid/first");
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        *window, [&](const Bitmap& shot) { return sameColor(shot.pixel(150, 150), Color::white(), 0.03); },
        pageDeadline))
        << window->screenshot().pixel(150, 150).description();

    host->loadHtml("<body style='margin:0;background:rgb(255,0,0)'></body>", "https://example.invalid/second");
    EXPECT_TRUE(runMainLoopUntil(
        [&] { return !host->isLoading() && host->uri() == "https://example.invalid/second"; }, pageDeadline));
    EXPECT_TRUE(testsupport::gtk::waitForScreenshot(
        *window, [&](const Bitmap& shot) { return sameColor(shot.pixel(150, 100), Color::rgb(1, 0, 0), 0.03); },
        pageDeadline))
        << window->screenshot().pixel(150, 100).description();
    EXPECT_EQ(ended.size(), 1u);
}

// The network layer sometimes ends a load nobody stopped with GIO's cancellation (seen on an
// HTTPS load under load, where WebKit was about to report the certificate). Such a load is tried
// once more, so the page shows; one that is cancelled again fails as any other, once. The test's
// scheme stands in for the network layer and cancels the first request (or every one) to its page.
TEST(WebHost, ALoadTheNetworkLayerCancelsIsTriedOnceMore)
{
    struct Served {
        int requests = 0;
        bool cancelsEvery = false;
    };
    static Served served;
    webkit_web_context_register_uri_scheme(
        webkit_web_context_get_default(), "cancelling-test",
        [](WebKitURISchemeRequest* request, gpointer) {
            ++served.requests;
            if (served.requests == 1 || served.cancelsEvery) {
                GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "Operation was cancelled");
                webkit_uri_scheme_request_finish_error(request, error);
                g_error_free(error);
                return;
            }
            static const char page[] = "<body>served</body>";
            GInputStream* body = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
            webkit_uri_scheme_request_finish(request, body, sizeof page - 1, "text/html");
            g_object_unref(body);
        },
        nullptr, nullptr);

    for (const bool cancelsEvery : {false, true}) {
        SCOPED_TRACE(cancelsEvery ? "cancelled every time" : "cancelled once");
        served = Served{.cancelsEvery = cancelsEvery};
        auto host = WebHost::create();
        ASSERT_TRUE(host);
        std::vector<platform::web::LoadEvent> failed;
        host->setLoadHandler([&](const platform::web::LoadEvent& event) {
            if (event.kind == platform::web::LoadEvent::Kind::failed)
                failed.push_back(event);
        });
        host->load("cancelling-test:/page");
        if (!cancelsEvery) {
            EXPECT_TRUE(waitForValue(*host, "document.body.textContent", R"("served")"));
            EXPECT_TRUE(failed.empty()) << failed.front().error;
        } else {
            ASSERT_TRUE(runMainLoopUntil([&] { return !failed.empty(); }, pageDeadline));
            EXPECT_EQ(failed.front().error, "Operation was cancelled");
            runMainLoopUntil([] { return false; }, std::chrono::milliseconds(500));
            EXPECT_EQ(failed.size(), 1u);
        }
        EXPECT_EQ(served.requests, 2);
    }
}

// A shopper at a web page's keyboard, its text field focused, presses every key docs/APP.md lists
// ("Keys that open no window"): the web engine passes the keys it is given through a text view of
// its own, whose menu (Menu, Shift+F10) and emoji chooser (Control+period, Control+semicolon)
// would open over the page. No window opens on the display for any of them, and the page still
// takes the keys it is meant to (the typed letter reaches the field). The windows are counted on
// a display of the suite's own, which no other program's windows come and go on.
class WebHostKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::gtk::usePrivateDisplay()); }
};

TEST_F(WebHostKeys, NoListedKeyOpensAWindowOverAWebPage)
{
    auto host = WebHost::create();
    ASSERT_TRUE(host);
    host->loadHtml("<body style='margin:0'><input id='field' style='width:280px;height:60px' autofocus></body>",
        "https://example.invalid/keys");
    ASSERT_TRUE(waitForLoad(*host));
    auto window = platform::gtk::WindowHost::create(
        host->view().frame(300, 200), platform::gtk::WindowOptions{.size = Size{300, 200}});
    ASSERT_TRUE(window);
    ASSERT_TRUE(testsupport::gtk::presentAndWait(*window));
    ASSERT_TRUE(runMainLoopUntil([&] { return gtk_window_is_active(GTK_WINDOW(window->nativeWindow())); }));
    testsupport::gtk::click(*window, {150, 30});
    ASSERT_TRUE(waitForValue(*host, "document.activeElement && document.activeElement.id", R"("field")"));

    for (const auto& chord : testsupport::gtk::keysThatOpenNoWindow()) {
        SCOPED_TRACE(chord.name);
        const int shownBefore = testsupport::gtk::shownTopLevelWindows();
        ASSERT_GT(shownBefore, 0);
        ASSERT_TRUE(evaluate(*host, "document.getElementById('field').value = ''").ok);
        ASSERT_TRUE(testsupport::gtk::sendChord(chord.keysyms));
        // A letter after the key: once the page has it, the key was handled (the web engine opens
        // what it opens while it handles the key). A popup would take the letter instead.
        ASSERT_TRUE(testsupport::gtk::sendChord({XK_a}));
        const bool typed = waitForValue(*host, "document.getElementById('field').value", R"("a")");
        EXPECT_EQ(testsupport::gtk::shownTopLevelWindows(), shownBefore);
        EXPECT_TRUE(typed);
        if (testsupport::gtk::shownTopLevelWindows() != shownBefore) {
            testsupport::gtk::sendChord({XK_Escape});
            runMainLoopUntil([&] { return testsupport::gtk::shownTopLevelWindows() == shownBefore; });
            testsupport::gtk::click(*window, {150, 30});
        }
    }
}
