// Serving a 50 MB video file to a page that seeks through it in 1 MB ranges, as a package page
// meets it: the page (in a window, through the web engine) fetches each range with a Range header
// under the bridge's scheme; each is served by the path package pages use (the session's web view,
// its coordinator and serving service: the path confined to the web folder, the file opened and
// measured, the headers written; the web host streams the part of the file to the engine) and the
// page reads its bytes. The peer is the same page under a bare scheme of a bare web host that
// answers each range with the bytes of one positioned read of the file: the web engine's own cost
// of carrying the ranges, the floor. Both run in turns (repetitions interleaved). Each reports the
// process's peak memory above what it held before (peak_MB): near one range, never near the file.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <glib.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/PeerRatio.h"
#include "bench/ProcessSupport.h"
#include "platform/gtk/WindowHost.h"
#include "platform/support/FileDescriptor.h"
#include "platform/web/WebHost.h"
#include "webbridge/session/Session.h"
#include "webbridge/views/SKWebView.h"
#include "webbridge/views/WKWebView.h"

namespace {

using namespace vitrane::webbridge;

constexpr std::uint64_t fileSize = 50ull << 20;
constexpr std::uint64_t rangeSize = 1ull << 20;

// The page: fetches every range of the video one after another, reads each whole, then tells
// "benchDone" how many bytes it read.
const std::string pageHtml = "<!doctype html><html><body><script>window.readRanges = async () => {"
                             " let total = 0; for (let first = 0; first < "
    + std::to_string(fileSize) + "; first += " + std::to_string(rangeSize)
    + ") { const answer = await fetch('/video.mp4', {headers: {Range: `bytes=${first}-${first + "
    + std::to_string(rangeSize - 1)
    + "}`}}); total += (await answer.arrayBuffer()).byteLength; }"
      " window.webkit.messageHandlers.benchDone.postMessage(total); };</script></body></html>";

// The package folder: its web folder with the page and the video, made once and removed at exit.
class WebFolder {
public:
    WebFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "webserving-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        std::filesystem::create_directories(web() / "dist");
        std::ofstream(web() / "dist" / "index.html") << pageHtml;
        std::ofstream out(video(), std::ios::binary);
        std::string block(rangeSize, '\0');
        for (std::uint64_t written = 0; written < fileSize; written += rangeSize) {
            std::fill(block.begin(), block.end(), static_cast<char>(written / rangeSize));
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    ~WebFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path web() const { return folder_ / "web"; }
    std::filesystem::path video() const { return web() / "video.mp4"; }

private:
    std::filesystem::path folder_;
};

const WebFolder& webFolder()
{
    static const WebFolder folder;
    return folder;
}

std::size_t statusKilobytes(std::string_view key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key))
            return std::strtoull(line.c_str() + key.size(), nullptr, 10);
    }
    return 0;
}

// Runs the main loop until `done`, for at most two minutes.
template <typename Done> bool pumpUntil(Done done) { return benchsupport::pumpUntilDeadline(done); }

// Waits until the page's script is there.
bool waitForPage(platform::web::WebHost& host)
{
    return pumpUntil([&] {
        std::optional<std::string> json;
        host.evaluateJavaScript(
            "typeof window.readRanges", [&](const platform::web::EvaluationResult& r) { json = r.json; });
        pumpUntil([&] { return json.has_value(); });
        return json == "\"function\"";
    });
}

// Times the page reading every range, after one untimed reading that gives the peak memory above
// the resident size before (freed memory handed back first, so the peak counts that reading alone).
void measure(benchmark::State& state, platform::web::WebHost& host)
{
    double read = -1;
    host.addMessageHandler("benchDone", [&](const std::string& body, platform::web::MessageReply reply) {
        read = std::atof(body.c_str());
        reply.answer("");
    });
    const auto readAll = [&] {
        read = -1;
        host.evaluateJavaScript("window.readRanges(); 0", [](const platform::web::EvaluationResult&) {});
        return pumpUntil([&] { return read >= 0; }) && read == static_cast<double>(fileSize);
    };
    malloc_trim(0);
    const auto before = statusKilobytes("VmRSS:");
    // Resets the peak to the current size.
    std::ofstream("/proc/self/clear_refs") << "5";
    if (!readAll()) {
        state.SkipWithError("the page did not read the whole file");
        return;
    }
    const auto peak = statusKilobytes("VmHWM:");
    for (auto _ : state) {
        if (!readAll()) {
            state.SkipWithError("the page did not read the whole file");
            return;
        }
    }
    state.counters["peak_MB"] = static_cast<double>(peak - std::min(before, peak)) / 1024.0;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileSize));
}

std::unique_ptr<platform::gtk::WindowHost> windowFor(platform::ui::View view)
{
    auto window = platform::gtk::WindowHost::create(
        std::move(view).frame(200, 200), platform::gtk::WindowOptions{.size = platform::ui::Size{200, 200}});
    if (window)
        window->present();
    return window;
}

void BM_ServedRanges(benchmark::State& state)
{
    auto& session = Session::shared();
    session.startAndConfigureSession(SKConfiguration{
        .baseResourcePath = "file://" + webFolder().folder().string(),
        .preferredIndexFileDirectory = std::nullopt,
        .scriptName = "SignKit",
        .scheme = "signkit",
    });
    auto view = session.webView("/web", std::nullopt, std::nullopt, "BENCH", false, true);
    auto window = view ? windowFor(view->view()) : nullptr;
    if (!window) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    if (!pumpUntil([&] { return view->wkWebView() != nullptr; }) || !waitForPage(view->wkWebView()->host())) {
        state.SkipWithError("the page did not load");
        return;
    }
    measure(state, view->wkWebView()->host());
    window.reset();
    session.releaseWebView(view.get());
    session.stopSession();
}
BENCHMARK(BM_ServedRanges)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare scheme: the page, and each asked range of the video read with one positioned read.
void answerPlainly(const platform::web::SchemeRequest& request, const platform::web::SchemeResponder& respond)
{
    platform::web::SchemeResponse response;
    if (request.path == "/index.html") {
        response.contentType = "text/html";
        response.body.assign(pageHtml.begin(), pageHtml.end());
        respond(std::move(response));
        return;
    }
    const std::string range = request.header("range");
    const auto equals = range.find('='), dash = range.find('-');
    if (request.path != "/video.mp4" || equals == std::string::npos || dash == std::string::npos) {
        respond(platform::web::SchemeResponse::failure("not served"));
        return;
    }
    const std::uint64_t first = std::strtoull(range.c_str() + equals + 1, nullptr, 10);
    const std::uint64_t last
        = std::min<std::uint64_t>(std::strtoull(range.c_str() + dash + 1, nullptr, 10), fileSize - 1);
    const auto file = platform::FileDescriptor::open(webFolder().video().c_str(), O_RDONLY | O_CLOEXEC);
    response.body.resize(last - first + 1);
    std::size_t read = 0;
    file.readAt(first, response.body.data(), response.body.size(), read);
    response.body.resize(read);
    response.status = 206;
    response.contentType = "video/mp4";
    response.headers = {{"Content-Range",
        "bytes " + std::to_string(first) + "-" + std::to_string(first + read - 1) + "/" + std::to_string(fileSize)}};
    respond(std::move(response));
}

void BM_PlainRangeReads(benchmark::State& state)
{
    auto host
        = platform::web::WebHost::create({.inspectable = false, .showsScrollIndicators = true, .trustedOrigins = {}});
    auto window = host ? windowFor(host->view()) : nullptr;
    if (!window) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    host->registerScheme("plainfile", answerPlainly);
    host->load("plainfile:/index.html");
    if (!waitForPage(*host)) {
        state.SkipWithError("the page did not load");
        return;
    }
    measure(state, *host);
}
BENCHMARK(BM_PlainRangeReads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::printf("file: %llu MB in ranges of %llu MB\n", static_cast<unsigned long long>(fileSize >> 20),
        static_cast<unsigned long long>(rangeSize >> 20));
    webFolder();
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ServedRanges", "BM_PlainRangeReads");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
