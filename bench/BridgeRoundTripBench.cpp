// A package page awaiting 1,000 "getDeviceInfo" replies one after another through the bridge: each
// posted message is decoded by the coordinator, run as a command, answered by the session's
// message delegate and its reply encoded back to the page. The peer is the same page posting to a
// bare web host handler that answers a fixed JSON text at once: the web engine's own round trip,
// the floor. Needs a display (run under xvfb-run); shows both pages in a small window.
#include <benchmark/benchmark.h>

#include <glib.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/PeerRatio.h"
#include "bench/ProcessSupport.h"
#include "platform/gtk/WindowHost.h"
#include "platform/web/WebHost.h"
#include "webbridge/messages/RequestModels.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/session/SKSessionMessageDelegate.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"

namespace {

using namespace vitrane::webbridge;

constexpr int roundTrips = 1000;

// Posts `roundTrips` messages to `handler`, each after the reply to the one before, then tells
// "benchDone" how many replies came.
std::string pageScript(const std::string& handler)
{
    return "window.runRoundTrips = async () => { let replies = 0;"
           " for (let i = 0; i < "
        + std::to_string(roundTrips) + "; ++i) { await window.webkit.messageHandlers." + handler
        + ".postMessage({action: 'getDeviceInfo'}); ++replies; }"
          " window.webkit.messageHandlers.benchDone.postMessage(replies); };";
}

const std::string pageHtml = "<!doctype html><html><body style=\"background:rgb(0,128,255)\"><script>"
    + pageScript("SignKit") + "</script></body></html>";
const std::string peerHtml = "<!doctype html><html><body style=\"background:rgb(255,128,0)\"><script>"
    + pageScript("Peer") + "</script></body></html>";

class BenchDelegate final : public SKSessionMessageDelegate {
public:
    DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>> didReceiveMessageQueryDevice() override
    {
        QueryDeviceResponseModel device;
        device.serialNumber = "BENCH-1";
        device.storeNumber = "C101";
        device.locales = {"en_CA", "fr_CA"};
        return DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>>::withValue(
            foundation::Result<DataResponseObject<QueryDeviceResponseModel>, ErrorObject>::success(
                DataResponseObject(device)));
    }
};

// Runs the main loop until `done`, for at most two minutes.
template <typename Done> bool pumpUntil(Done done) { return benchsupport::pumpUntilDeadline(done); }

// Runs the page's round trips once; false when they did not all come back.
bool runOnce(platform::web::WebHost& host, int& replies)
{
    replies = -1;
    host.evaluateJavaScript("window.runRoundTrips(); 0", [](const platform::web::EvaluationResult&) {});
    return pumpUntil([&] { return replies >= 0; }) && replies == roundTrips;
}

// Waits until the page's script is there.
bool waitForPage(platform::web::WebHost& host)
{
    return pumpUntil([&] {
        std::optional<std::string> json;
        host.evaluateJavaScript(
            "typeof window.runRoundTrips", [&](const platform::web::EvaluationResult& r) { json = r.json; });
        pumpUntil([&] { return json.has_value(); });
        return json == "\"function\"";
    });
}

// The package folder with its page, made once and removed at exit.
struct PackageFolder {
    PackageFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bridge-roundtrip-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "web" / "dist");
        std::ofstream(folder / "web" / "dist" / "index.html") << pageHtml;
    }
    ~PackageFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

void BM_BridgeRoundTrips(benchmark::State& state)
{
    static const PackageFolder package;
    const auto delegate = std::make_shared<BenchDelegate>();
    auto& session = Session::shared();
    session.setMessageDelegate(delegate);
    session.startAndConfigureSession(SKConfiguration{
        .baseResourcePath = "file://" + package.folder.string(),
        .preferredIndexFileDirectory = std::nullopt,
        .scriptName = "SignKit",
        .scheme = "signkit",
    });
    auto view = session.webView("/web", std::nullopt, std::nullopt, "BENCH", false, true);
    auto window = view ? platform::gtk::WindowHost::create(
                      view->view().frame(200, 200), platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}})
                       : nullptr;
    if (!window) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    window->present();
    if (!pumpUntil([&] { return view->wkWebView() != nullptr; }) || !waitForPage(view->wkWebView()->host())) {
        state.SkipWithError("the page did not load");
        return;
    }
    auto& host = view->wkWebView()->host();
    int replies = -1;
    host.addMessageHandler("benchDone", [&](const std::string& body, platform::web::MessageReply reply) {
        replies = std::atoi(body.c_str());
        reply.answer("");
    });
    for (auto _ : state) {
        if (!runOnce(host, replies)) {
            state.SkipWithError("the replies did not all come");
            break;
        }
    }
    state.counters["per_round_trip"] = benchmark::Counter(static_cast<double>(state.iterations()) * roundTrips,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    window.reset();
    session.releaseWebView(view.get());
    session.stopSession();
}
BENCHMARK(BM_BridgeRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_BareHandlerRoundTrips(benchmark::State& state)
{
    const std::string origin = "https://bench.invalid/";
    auto host = platform::web::WebHost::create(
        {.inspectable = false, .showsScrollIndicators = true, .trustedOrigins = {origin}});
    auto window = host ? platform::gtk::WindowHost::create(
                      host->view().frame(200, 200), platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}})
                       : nullptr;
    if (!window) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    window->present();
    // The same reply text the bridge writes for its device.
    const std::string device
        = R"({"data":{"serialNumber":"BENCH-1","storeNumber":"C101","locales":["en_CA","fr_CA"]},"success":true})";
    host->addMessageHandler(
        "Peer", [device](const std::string&, platform::web::MessageReply reply) { reply.answer(device); });
    int replies = -1;
    host->addMessageHandler("benchDone", [&](const std::string& body, platform::web::MessageReply reply) {
        replies = std::atoi(body.c_str());
        reply.answer("");
    });
    host->loadHtml(peerHtml, origin);
    if (!waitForPage(*host)) {
        state.SkipWithError("the page did not load");
        return;
    }
    for (auto _ : state) {
        if (!runOnce(*host, replies)) {
            state.SkipWithError("the replies did not all come");
            break;
        }
    }
    state.counters["per_round_trip"] = benchmark::Counter(static_cast<double>(state.iterations()) * roundTrips,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareHandlerRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_BridgeRoundTrips", "BM_BareHandlerRoundTrips");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
