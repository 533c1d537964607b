// The page benchmark's runs of the program and its peers on displays of the benchmark's own.
#include "bench/PageKioskRuns.h"

#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bench/PageRuns.h"

namespace vitrane::bench {

namespace fs = std::filesystem;
using benchsupport::median;
using platform::ui::Size;

namespace {

constexpr Kind allKinds[] = {Kind::program, Kind::chromium, Kind::webView, Kind::plainGtk};

// The browser runs as an unprivileged user, as on a kiosk: run as root it refuses to start with its
// sandbox. Its run folder is that user's.
constexpr const char* browserUser = "nobody";

void giveToBrowserUser(const fs::path& folder)
{
    const passwd* user = getpwnam(browserUser);
    if (!user)
        return;
    const auto give = [&](const fs::path& path) {
        if (lchown(path.c_str(), user->pw_uid, user->pw_gid) != 0)
            std::fprintf(stderr, "%s not given to %s\n", path.c_str(), browserUser);
    };
    give(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        give(entry.path());
}

// The browser's run in a run folder of its own, its profile folder there: a copy of `profile`, or new.
benchsupport::ChildStart chromiumRun(const fs::path& page, Size window, const std::optional<fs::path>& profile)
{
    auto start = freshRun("/usr/bin/setpriv");
    const auto run = fs::path(start.environment["HOME"]).parent_path();
    if (profile)
        fs::copy(*profile, run / "profile", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    else
        fs::create_directories(run / "profile");
    giveToBrowserUser(run);
    start.arguments = {"--reuid=" + std::string(browserUser), "--regid=nogroup", "--clear-groups", "/usr/bin/chromium",
        "--kiosk", "--user-data-dir=" + (run / "profile").string(), "--no-first-run", "--disable-gpu",
        "--enable-logging=stderr", "--window-position=0,0",
        "--window-size=" + std::to_string(std::lround(window.width)) + "," + std::to_string(std::lround(window.height)),
        "file://" + page.string()};
    // Not the benchmark's session bus: it is root's.
    start.environment["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    return start;
}

// A profile folder as the browser's first start leaves it when it ends as asked (its first-run
// work done, nothing left of a crash): made once, copied afresh into each run's folder.
const fs::path& chromiumProfileTemplate(const fs::path& page, Size window, const std::string& display)
{
    static const fs::path folder = [&] {
        auto start = chromiumRun(page, window, std::nullopt);
        start.environment["DISPLAY"] = display;
        std::string error;
        benchsupport::RunningChild child(start, error);
        if (child.started() && child.waitForLine(firstFrameLine, child.began + std::chrono::seconds(60))) {
            ::kill(child.pid(), SIGTERM);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!child.ended() && std::chrono::steady_clock::now() < end) {
                pollfd readable{child.outputDescriptor(), POLLIN, 0};
                poll(&readable, 1, 100);
                child.readAvailable();
            }
        }
        benchsupport::killTree(child);
        return fs::path(start.environment["HOME"]).parent_path() / "profile";
    }();
    return folder;
}

// Each process's own peak in the last run, the largest first: "name peak, ...".
std::string peaksText(const benchsupport::TreeFigures& tree)
{
    auto processes = tree.processes;
    std::sort(processes.begin(), processes.end(),
        [](const auto& larger, const auto& smaller) { return larger.peakMegabytes > smaller.peakMegabytes; });
    std::string text;
    for (const auto& process : processes) {
        char part[96];
        std::snprintf(
            part, sizeof part, "%s%s %.1f", text.empty() ? "" : ", ", process.name.c_str(), process.peakMegabytes);
        text += part;
    }
    return text;
}

// What the screen shows once a kind's page has settled (its run's first frame a while behind it):
// the picture its first fully drawn frame shows. Where VITRANE_PAGE_BENCH_PICTURES names a folder,
// it is written there too, one picture a kind and page, to compare the pages by eye.
std::optional<std::vector<std::uint32_t>> settledScreen(
    Kind kind, const GeneratedPackage& package, KioskDisplay& display, std::string& error)
{
    benchsupport::RunningChild child(kioskStart(kind, package, display.server.name()), error);
    if (!child.started())
        return std::nullopt;
    std::optional<std::vector<std::uint32_t>> screen;
    if (child.waitForLine(firstFrameLine, child.began + std::chrono::seconds(120))) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!child.ended() && std::chrono::steady_clock::now() < end) {
            pollfd readable{child.outputDescriptor(), POLLIN, 0};
            poll(&readable, 1, 100);
            child.readAvailable();
        }
        display.window.takeScreen();
        screen = display.window.pixels();
        // The program's page may be transparent where it has no background: its window shows it.
        if (kind == Kind::program)
            display.window.find(child.pid(), static_cast<int>(std::lround(package.window().width)),
                static_cast<int>(std::lround(package.window().height)));
        if (const char* folder = std::getenv("VITRANE_PAGE_BENCH_PICTURES"); folder && *folder) {
            std::string name = kindName(kind);
            std::replace(name.begin(), name.end(), ' ', '-');
            display.window.grab(fs::path(folder)
                / (name + "-" + std::to_string(package.nodeCount()) + "-"
                    + std::to_string(std::lround(package.window().width)) + ".png"));
        }
    }
    if (!screen || screen->empty()) {
        const std::string& output = child.output();
        error = "no settled page: " + output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
        screen.reset();
    }
    benchsupport::killTree(child);
    return screen;
}

// Whether the screen shows the picture, but for a few pixels (a thousandth of a percent).
// `fewest`: the fewest pixels that differed so far, to say how near a run that never showed it came.
bool showsPicture(const KioskDisplay& display, const std::vector<std::uint32_t>& picture, std::size_t& fewest)
{
    const auto shown = display.window.pixels();
    if (shown.size() != picture.size())
        return false;
    std::size_t different = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        different += (shown[i] & 0xFFFFFF) != (picture[i] & 0xFFFFFF);
    fewest = std::min(fewest, different);
    return different <= picture.size() / 100000;
}

} // namespace

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::program:
        return "program";
    case Kind::chromium:
        return "Chromium kiosk";
    case Kind::webView:
        return "plain WebKitGTK";
    case Kind::plainGtk:
        return "plain GTK 4";
    }
    return "";
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> chosen = [] {
        const char* named = std::getenv("VITRANE_PAGE_BENCH_KINDS");
        if (!named || !*named)
            return std::vector<Kind>(std::begin(allKinds), std::end(allKinds));
        const std::string list = std::string(",") + named + ",";
        const std::pair<const char*, Kind> names[] = {{",program,", Kind::program}, {",chromium,", Kind::chromium},
            {",webkit,", Kind::webView}, {",gtk,", Kind::plainGtk}};
        std::vector<Kind> picked;
        for (const auto& [name, kind] : names)
            if (list.find(name) != std::string::npos)
                picked.push_back(kind);
        return picked;
    }();
    return chosen;
}

KioskDisplay& kioskDisplay(Size window)
{
    static std::map<std::pair<long, long>, std::unique_ptr<KioskDisplay>> displays;
    auto& display = displays[{std::lround(window.width), std::lround(window.height)}];
    if (!display)
        display = std::make_unique<KioskDisplay>(
            static_cast<int>(std::lround(window.width)), static_cast<int>(std::lround(window.height)));
    return *display;
}

benchsupport::ChildStart kioskStart(Kind kind, const GeneratedPackage& package, const std::string& display)
{
    benchsupport::ChildStart start;
    const auto window = package.window();
    switch (kind) {
    case Kind::program:
        start = programStart(package.folder());
        break;
    case Kind::plainGtk:
        start = peerStart(package);
        if (package.rows() == 0)
            start.arguments.push_back("one-text");
        break;
    case Kind::webView:
        start = freshRun(VITRANE_PLAIN_WEBVIEW_PATH);
        start.arguments = {"file://" + package.htmlFile().string(), std::to_string(std::lround(window.width)),
            std::to_string(std::lround(window.height))};
        break;
    case Kind::chromium:
        start = chromiumRun(package.htmlFile(), window, chromiumProfileTemplate(package.htmlFile(), window, display));
        break;
    }
    start.environment["DISPLAY"] = display;
    return start;
}

bool kindsInTurns(benchmark::State& state, const GeneratedPackage& package, std::map<Kind, TreeRuns>& runs)
{
    auto& display = kioskDisplay(package.window());
    if (display.server.name().empty() || !display.window.connected()) {
        state.SkipWithError(("no display of the benchmark's own: " + display.server.failure()).c_str());
        return false;
    }
    display.window.takeScreen();
    std::map<Kind, std::vector<std::uint32_t>> settled;
    for (const Kind kind : kinds()) {
        std::string error;
        auto screen = settledScreen(kind, package, display, error);
        if (!screen) {
            state.SkipWithError((std::string(kindName(kind)) + ": " + error).c_str());
            return false;
        }
        settled[kind] = std::move(*screen);
    }
    const auto run = [&](Kind kind) -> std::optional<benchsupport::TreeRun> {
        std::string error;
        std::size_t fewest = SIZE_MAX;
        const auto shown = [&](const std::string& output) {
            if (kind != Kind::program)
                return showsPicture(display, settled[kind], fewest);
            const auto at = output.find(firstFrameLine);
            return at != std::string::npos && output.find('\n', at) != std::string::npos;
        };
        auto figures = benchsupport::runTreeUntil(
            kioskStart(kind, package, display.server.name()), shown, std::chrono::seconds(30), error);
        if (!figures)
            state.SkipWithError((std::string(kindName(kind)) + " (" + std::to_string(fewest)
                + " pixels off its settled picture at the nearest): " + error)
                                    .c_str());
        return figures;
    };
    return roundsOfKinds(state, run, [&](Kind kind, const benchsupport::TreeRun& figures) {
        runs[kind].add(figures);
        return figures.tree.cpuSeconds;
    });
}

void reportKinds(benchmark::State& state, const std::string& what, std::map<Kind, TreeRuns>& runs)
{
    for (const Kind kind : kinds()) {
        auto& of = runs[kind];
        const std::string prefix = kind == Kind::program ? "" : std::string(kindName(kind)) + " ";
        state.counters[prefix + "cpu_s"] = median(of.cpu);
        state.counters[prefix + "Pss_MiB"] = median(of.pss);
        headline("%s, %s (medians of %zu runs): to the first frame %.3f s wall, %.3f CPU-s of the tree; Pss of the "
                 "tree %.1f MiB (its own pages %.1f MiB); %.0f processes, own peaks (last run, MiB): %s",
            what.c_str(), kindName(kind), of.cpu.size(), median(of.wall), median(of.cpu), median(of.pss),
            median(of.owned), median(of.processes), peaksText(of.last).c_str());
    }
}

} // namespace vitrane::bench
