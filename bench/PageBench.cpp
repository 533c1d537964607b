// What a person meets first: the real program (the Release build) started as the run command
// starts it, in builder preview on a fresh HOME, a fresh process per run, showing a generated
// package of 200 pages whose landing page has 500, 2,000, 8,000 or 20,000 nodes in rows of picture
// cards (the benchmark's argument; 20,000 content entries in each of two locales), stopped at the
// line it writes at its first frame with the page's pixels ("First frame of page ... at"). Its CPU
// time to that frame (every thread, its start included) is the kernel's account of the ended
// child; its peak resident size is its own high-water mark read at the line (VmHWM: the kernel's
// account, ru_maxrss, would count the benchmark's own pages, which a forked child starts with).
// The peer, run in turns with it in the same benchmark: a plain GTK 4 program (PlainGtkRows.cpp)
// that shows the same rows with GtkBox, GtkLabel and GtkPicture in a window of the program's page
// window's size (1000 x 800), set up as the program sets itself up without a GPU (the cairo
// renderer, GDK's GL off), started the same way and stopped at its first frame that drew its
// window (goals: CPU under the peer's, peak memory under the peer's). Printed: the ratios of the
// medians, and the spread of the pairs' own ratios.
// Then the same program showing a landing page of 10,000 bound texts in one stack, in turns with
// a landing page of one text, both with transparent huge pages off: the peak resident growth per
// shown text node (goal: under 4 KB).
// Then scrolling: the same rows inside a vertical scroll view (the landing page's root), in the
// program and in the peer (its scrolled window scrolling), in turns, each a fresh process: a second
// after the first frame, a quiet second, then a wheel notch every 100 ms (XTEST on the display:
// ten down, ten up, twice), the pointer at the window's centre. Frames per second are the frames
// the X server saw drawn on the window (DAMAGE reports; apart, those that drew half the window or
// more, which moved the content), CPU per second the process's (every thread, /proc/<pid>/stat)
// over the span. Xvfb has no touch device, so no touch drag is measured.
// Then the program beside what a store would otherwise run: the same page as static HTML in
// Chromium as a kiosk and in a plain WebKitGTK window, and the plain GTK program, in turns, each on
// an X display of the benchmark's own of the page's window's size, measured as process trees (CPU,
// Pss, each process's peak): to the first frame at 500 to 20,000 nodes, the fixed cost of a page of
// one text at 1000 x 800 and 1920 x 1080, and 100 wheel notches over 10 s (distinct frames shown).
// The program stops at its line, a peer at its first fully drawn frame (the screen showing the
// picture it settles at). Chromium is Debian's package (scripts/bench.sh installs it).
// Needs a display and a session bus: run under xvfb-run and dbus-run-session.
//
// Second, in this process, from a package folder to the first frame drawn, at 1920 x 1080: the
// package, its pages and components read by the archive reader's loadPackage, its preview
// selections applied, the landing page's tree decoded (the only tree decoded: the reader leaves
// the others as bytes), the page store, the views built through the factory with a package
// content provider, layout and painting. Two packages: the example package (goal: under 200 ms)
// and the generated one (goal: under 600 ms). Each reports the page trees decoded. Peers: the
// example's landing page from a package opened and a tree decoded beforehand (what opening and
// decoding cost), and the generated page's rows described directly with the UI runtime's
// primitives (what the engine costs over plain descriptions).
// Cold runs start a fresh process per run (this program again, with `--cold-run`): the generated
// package's CPU time to the first frame, and the heap a page of 10,000 shown text nodes holds per
// node, measured inside that process.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <malloc.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ChildRun.h"
#include "bench/ExamplePackage.h"
#include "bench/GeneratedPackage.h"
#include "bench/GeneratedRows.h"
#include "bench/PageDisplay.h"
#include "bench/PageKioskRuns.h"
#include "bench/PageRuns.h"
#include "bench/PeerRatio.h"
#include "bench/PrivateDisplay.h"
#include "bench/ProcessSupport.h"
#include "bench/ProcessTree.h"
#include "bench/WindowOnDisplay.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/support/LargePageHeap.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/render/RetainedCanvas.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::bench;
using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr Size screen{1920, 1080};

// Lays the page out and paints it once, as the window's first frame does.
void drawFirstFrame(const View& view)
{
    ViewHost host(view, screen);
    host.update();
    benchmark::DoNotOptimize(host.render());
}

// Pictures are decoded off the main queue; the first frame does not wait for them, but a run
// must not leave them to the next.
void settlePictures()
{
    while (ImageLoader::pendingCount() > 0)
        g_main_context_iteration(nullptr, TRUE);
    while (g_main_context_iteration(nullptr, FALSE)) { }
}

// ---- the real program, started as the run command starts it, beside the plain GTK program
// (PageRuns.h)

using benchsupport::loadAverage;
using benchsupport::median;
using benchsupport::Runs;

class PageReporter final : public bench::PeerRatioReporter {
public:
    void Finalize() override
    {
        if (!headlines().empty())
            std::printf("\nthe real program:\n");
        for (const auto& line : headlines())
            std::printf("  %s\n", line.c_str());
        PeerRatioReporter::Finalize();
    }
};

// The landing page's sizes the first frame is measured at, in nodes.
void pageSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("nodes")->Arg(500)->Arg(2000)->Arg(8000)->Arg(20000);
}

// The generated package's landing page of about `state.range(0)` nodes in the program, in turns
// with the plain GTK program.
void BM_ProgramGeneratedPageFirstFrame(benchmark::State& state)
{
    const auto& package = generatedWithNodes(static_cast<int>(state.range(0)));
    Runs program, peer;
    if (!pairsInTurns(
            state, [&] { return programStart(package.folder()); }, [&] { return peerStart(package); }, program, peer))
        return;
    const double cpu = median(program.cpu), peerCpu = median(peer.cpu);
    const double resident = median(program.resident), peerResident = median(peer.resident);
    const auto [cpuLow, cpuHigh] = pairRatioSpread(program.cpu, peer.cpu);
    const auto [residentLow, residentHigh] = pairRatioSpread(program.resident, peer.resident);
    state.counters["nodes"] = package.nodeCount();
    state.counters["cpu_s"] = cpu;
    state.counters["peer_cpu_s"] = peerCpu;
    state.counters["cpu_ratio"] = cpu / peerCpu;
    state.counters["maxrss_MB"] = resident;
    state.counters["peer_maxrss_MB"] = peerResident;
    state.counters["maxrss_ratio"] = resident / peerResident;
    state.counters["at_s"] = median(program.ownSeconds);
    state.counters["peer_at_s"] = median(peer.ownSeconds);
    headline("%d nodes, program / plain GTK 4 peer (%.0f x %.0f, cairo renderer, GDK's GL off; medians of %zu pairs): "
             "CPU to the first frame %.3f / %.3f s = %.2f (pairs %.2f-%.2f); own peak resident (VmHWM at the line) "
             "%.1f / %.1f MB = %.2f (pairs %.2f-%.2f)",
        package.nodeCount(), package.window().width, package.window().height, program.cpu.size(), cpu, peerCpu,
        cpu / peerCpu, cpuLow, cpuHigh, resident, peerResident, resident / peerResident, residentLow, residentHigh);
}
BENCHMARK(BM_ProgramGeneratedPageFirstFrame)
    ->Apply(pageSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7)
    ->Repetitions(1);

// The landing page of 10,000 texts in the program, in turns with the page of one text: the peak
// resident growth per shown text node. Both run with transparent huge pages off: with them the
// one-text page's peak moves between about 70 and 98 MB from run to run (the kernel's huge-page
// daemon fills the program's huge-page heap at its own pace, whatever the page holds), which would
// move the figure by up to 2.8 KB a node; the 10,000-text page fills that heap either way.
benchsupport::ChildStart withoutHugePages(benchsupport::ChildStart start)
{
    start.withoutHugePages = true;
    return start;
}

void BM_ProgramTextNodesMemory(benchmark::State& state)
{
    Runs texts, one;
    if (!pairsInTurns(
            state, [] { return withoutHugePages(programStart(textsPackage().folder())); },
            [] { return withoutHugePages(programStart(oneTextPackage().folder())); }, texts, one))
        return;
    const double growth = (median(texts.resident) - median(one.resident)) * 1024 / (coldTextCount - 1);
    state.counters["maxrss_MB"] = median(texts.resident);
    state.counters["one_text_maxrss_MB"] = median(one.resident);
    state.counters["KB/text node"] = growth;
    state.counters["cpu_s"] = median(texts.cpu);
    state.counters["one_text_cpu_s"] = median(one.cpu);
    headline("program without huge pages, 10,000 texts / one text (medians of %zu pairs): peak resident %.1f / "
             "%.1f MB (%.1f-%.1f / %.1f-%.1f), growth %.2f KB per text node; CPU to the first frame %.3f / %.3f s",
        texts.cpu.size(), median(texts.resident), median(one.resident),
        *std::min_element(texts.resident.begin(), texts.resident.end()),
        *std::max_element(texts.resident.begin(), texts.resident.end()),
        *std::min_element(one.resident.begin(), one.resident.end()),
        *std::max_element(one.resident.begin(), one.resident.end()), growth, median(texts.cpu), median(one.cpu));
}
BENCHMARK(BM_ProgramTextNodesMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(1);

// ---- scrolling the page, in the program and in the peer

// The generated landing page of about `state.range(0)` nodes inside a scroll view, scrolled by
// the wheel in the program, in turns with the peer's scrolled window; one pair before the timed
// ones. Time is the program's CPU time per second of scrolling.
void BM_ProgramGeneratedPageScrolling(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const auto& package = scrollingPackageWithNodes(static_cast<int>(state.range(0)));
    ScrollRuns program, peer;
    const auto run = [&](bool ofProgram) -> std::optional<ScrollFigures> {
        std::string error;
        auto figures
            = scrollRun(ofProgram ? programStart(package.folder()) : peerStart(package), package.window(), error);
        if (!figures)
            state.SkipWithError(error.c_str());
        return figures;
    };
    if (!run(true) || !run(false))
        return;
    std::printf("load before: %s\n", loadAverage().c_str());
    bool programFirst = true;
    for (auto _ : state) {
        const auto first = run(programFirst);
        const auto second = first ? run(!programFirst) : std::nullopt;
        if (!first || !second)
            return;
        const auto& ofProgram = programFirst ? *first : *second;
        program.add(ofProgram);
        peer.add(programFirst ? *second : *first);
        programFirst = !programFirst;
        state.SetIterationTime(ofProgram.cpuPerSecond);
    }
    std::printf("load after: %s\n", loadAverage().c_str());
    const double frames = median(program.frames), peerFrames = median(peer.frames);
    const double cpu = median(program.cpu), peerCpu = median(peer.cpu);
    const auto [cpuLow, cpuHigh] = pairRatioSpread(program.cpu, peer.cpu);
    state.counters["nodes"] = package.nodeCount();
    state.counters["frames/s"] = frames;
    state.counters["peer_frames/s"] = peerFrames;
    state.counters["whole_frames/s"] = median(program.wholeFrames);
    state.counters["peer_whole_frames/s"] = median(peer.wholeFrames);
    state.counters["cpu/s"] = cpu;
    state.counters["peer_cpu/s"] = peerCpu;
    state.counters["cpu_ratio"] = cpu / peerCpu;
    headline("%d nodes in a scroll view, a wheel notch every 100 ms, program / plain GTK 4 peer (medians of %zu "
             "pairs): frames %.1f / %.1f a second (of half the window or more %.1f / %.1f); CPU %.1f%% / %.1f%% = %.2f "
             "(pairs %.2f-%.2f); the quiet second before: frames %.1f / %.1f, CPU %.1f%% / %.1f%%",
        package.nodeCount(), program.cpu.size(), frames, peerFrames, median(program.wholeFrames),
        median(peer.wholeFrames), cpu * 100, peerCpu * 100, cpu / peerCpu, cpuLow, cpuHigh, median(program.quietFrames),
        median(peer.quietFrames), median(program.quietCpu) * 100, median(peer.quietCpu) * 100);
}
BENCHMARK(BM_ProgramGeneratedPageScrolling)
    ->ArgName("nodes")
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(1);

// ---- the program beside a browser kiosk, a plain web view and the plain GTK program
// (PageKioskRuns.h)

// The generated page of about `state.range(0)` nodes, at the program's page window (1000 x 800), in
// the four kinds.
void BM_KioskPeersFirstFrame(benchmark::State& state)
{
    const auto& package = generatedWithNodes(static_cast<int>(state.range(0)));
    std::map<Kind, TreeRuns> runs;
    if (!kindsInTurns(state, package, runs))
        return;
    state.counters["nodes"] = package.nodeCount();
    reportKinds(state, std::to_string(package.nodeCount()) + " nodes", runs);
}
BENCHMARK(BM_KioskPeersFirstFrame)
    ->Apply(pageSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(1);

// The fixed cost: a page of one text, in a window of `state.range(0)` x `state.range(1)`.
void BM_KioskPeersFixedCost(benchmark::State& state)
{
    const Size window{static_cast<double>(state.range(0)), static_cast<double>(state.range(1))};
    static std::map<std::pair<long, long>, std::unique_ptr<GeneratedPackage>> packages;
    auto& package = packages[{state.range(0), state.range(1)}];
    if (!package)
        package = std::make_unique<GeneratedPackage>(1, std::nullopt, 0, false, window);
    std::map<Kind, TreeRuns> runs;
    if (!kindsInTurns(state, *package, runs))
        return;
    reportKinds(state,
        "one text in a " + std::to_string(state.range(0)) + " x " + std::to_string(state.range(1)) + " window", runs);
}
BENCHMARK(BM_KioskPeersFixedCost)
    ->ArgNames({"width", "height"})
    ->Args({1000, 800})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(1);

// Scrolling the generated page of about `state.range(0)` nodes in its scroll view (the browsers:
// the page's own), 100 wheel notches one every 100 ms (25 down, 25 up, twice), in the four kinds in
// turns; one round before the timed ones. Frames are those the X server saw drawn on the screen
// (DAMAGE reports, WindowOnDisplay.h), told apart by what they showed (the screen's pixels read at
// each report); CPU is the process tree's. Time is the program's CPU time per
// second of scrolling.
void BM_KioskPeersScrolling(benchmark::State& state)
{
    const auto& package = scrollingPackageWithNodes(static_cast<int>(state.range(0)));
    auto& display = kioskDisplay(package.window());
    if (display.server.name().empty() || !display.window.connected()) {
        state.SkipWithError(("no display of the benchmark's own: " + display.server.failure()).c_str());
        return;
    }
    constexpr Wheel wheel{100, 25};
    display.window.readContentWithReports(true);
    const auto run = [&](Kind kind) -> std::optional<ScrollFigures> {
        std::string error;
        auto figures = scrollRun(
            kioskStart(kind, package, display.server.name()), package.window(), error, display.window, wheel, true);
        if (!figures)
            state.SkipWithError((std::string(kindName(kind)) + ": " + error).c_str());
        return figures;
    };
    for (const Kind kind : kinds())
        if (!run(kind))
            return;
    std::map<Kind, ScrollRuns> runs;
    if (!roundsOfKinds(state, run, [&](Kind kind, const ScrollFigures& figures) {
            runs[kind].add(figures);
            return figures.cpuPerSecond;
        }))
        return;
    const double seconds = wheel.notches * std::chrono::duration<double>(notchInterval).count();
    state.counters["nodes"] = package.nodeCount();
    for (const Kind kind : kinds()) {
        const auto& of = runs[kind];
        const double distinct = median(of.distinctFrames) * seconds, cpu = median(of.cpu) * seconds;
        headline(
            "%d nodes in a scroll view, %d wheel notches one every 100 ms, %s (medians of %zu runs): %.0f distinct "
            "frames shown (%.1f a notch; DAMAGE reports grouped as frames %.0f, of half the screen or more %.0f), "
            "%.2f CPU-s of the tree (%.1f ms a distinct frame); the quiet second before: %.1f frames, %.1f%% CPU",
            package.nodeCount(), wheel.notches, kindName(kind), of.cpu.size(), distinct, distinct / wheel.notches,
            median(of.frames) * seconds, median(of.wholeFrames) * seconds, cpu,
            distinct > 0 ? cpu * 1000 / distinct : 0, median(of.quietFrames), median(of.quietCpu) * 100);
    }
}
BENCHMARK(BM_KioskPeersScrolling)
    ->ArgName("nodes")
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(1);

// ---- in this process

// Page trees decoded for the display: the shown page's (decoded by the display from the page's
// bytes) and any the package model decoded while loading, which stay in the pages' caches. A
// cached tree comes back at once; one not decoded yet is decoded at the first read: the first
// read of a page that takes far longer than its second shows a tree nobody had decoded.
int pageTreesDecoded(const PageDisplay& display)
{
    int decoded = display.root ? 1 : 0;
    for (const auto& page : display.package->pages()) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(page->decodedViewData());
        const auto first = std::chrono::steady_clock::now() - started;
        const auto again = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(page->decodedViewData());
        const auto second = std::chrono::steady_clock::now() - again;
        if (first < 20 * second + std::chrono::microseconds(2))
            ++decoded;
    }
    return decoded;
}

void packageToFirstFrame(benchmark::State& state, const fs::path& packageFolder)
{
    int decoded = 0;
    for (auto _ : state) {
        const PageDisplay display = displayPackagePage(packageFolder, std::nullopt);
        if (display.error) {
            state.SkipWithError(display.error->c_str());
            return;
        }
        drawFirstFrame(display.view);
        state.PauseTiming();
        settlePictures();
        decoded = pageTreesDecoded(display);
        state.ResumeTiming();
    }
    state.counters["page trees decoded"] = decoded;
}

void BM_ExamplePackageToFirstFrame(benchmark::State& state)
{
    packageToFirstFrame(state, examplePackageFolder());
}
BENCHMARK(BM_ExamplePackageToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ExamplePageDecodedToFirstFrame(benchmark::State& state)
{
    const PageDisplay decoded = displayPackagePage(examplePackageFolder(), std::nullopt);
    for (auto _ : state) {
        drawFirstFrame(pageRootView(decoded.root, decoded.provider->contentProvider(), decoded.settings));
        state.PauseTiming();
        settlePictures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExamplePageDecodedToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_GeneratedPackageToFirstFrame(benchmark::State& state)
{
    packageToFirstFrame(state, generated().folder());
    state.counters["nodes"] = generated().nodeCount();
    state.counters["pages"] = GeneratedPackage::pageCount;
}
BENCHMARK(BM_GeneratedPackageToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GeneratedRowsPlainToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        drawFirstFrame(generated().plainView());
        state.PauseTiming();
        settlePictures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GeneratedRowsPlainToFirstFrame)->Unit(benchmark::kMillisecond);

// The frames that follow a change on the generated 2,000-node rows in a scroll view, at the page
// window's size (1000 x 800, scale 1): one card's band lit in turns with it unlit (a button's
// highlight), or a scroll step of 10 points (down 40 steps, then back up). Each frame is painted
// as a window did before it kept its drawing (the whole window into a new bitmap) or into a kept
// drawing that paints only what changed. The display lists are built beforehand: only the
// painting is timed.
std::vector<DisplayList> rowFrames(bool scrolling)
{
    const Size window{1000, 800};
    ViewHost host(ScrollView(generated().plainView()).id("rows"), window);
    host.update();
    settlePictures();
    host.update();
    std::vector<DisplayList> lists;
    if (!scrolling) {
        const DisplayList unlit = host.displayList();
        DisplayList lit;
        bool changed = false;
        for (const auto& item : unlit.items()) {
            auto copy = item;
            auto* fill = std::get_if<DisplayList::Fill>(&copy);
            if (!changed && fill && fill->paint == Paint(Color::rgba8(0xF2, 0xA6, 0x5A))) {
                fill->paint = Color::rgba8(0xE0, 0x40, 0x30);
                changed = true;
            }
            lit.add(std::move(copy));
        }
        lists = {unlit, lit};
        return lists;
    }
    for (int step = 0; step <= 80; ++step) {
        const int down = step <= 40 ? step : 80 - step;
        host.setContentOffset("rows", {0, 10.0 * down});
        lists.push_back(host.displayList());
    }
    return lists;
}

void BM_GeneratedRowsFramePaint(benchmark::State& state)
{
    const bool scrolling = state.range(0) == 1, retained = state.range(1) == 1;
    const std::vector<DisplayList> lists = rowFrames(scrolling);
    const int width = 1000, height = 800;
    RetainedCanvas canvas;
    canvas.update(lists[0], width, height, 1, Color::white());
    std::size_t next = 1;
    std::uint64_t pixels = 0, frames = 0;
    for (auto _ : state) {
        const DisplayList& list = lists[next];
        next = (next + 1) % lists.size();
        if (retained) {
            pixels += canvas.update(list, width, height, 1, Color::white());
        } else {
            Bitmap bitmap(width, height);
            Painter::paint(list, bitmap, 1, Color::white());
            benchmark::DoNotOptimize(bitmap.width());
            pixels += static_cast<std::uint64_t>(width) * height;
        }
        ++frames;
    }
    state.counters["commands"] = static_cast<double>(lists[0].items().size());
    state.counters["pixels/frame"] = frames ? static_cast<double>(pixels) / static_cast<double>(frames) : 0;
    state.SetLabel(std::string(scrolling ? "scroll step of 10 points" : "one highlight")
        + (retained ? ", kept drawing" : ", whole window"));
}
BENCHMARK(BM_GeneratedRowsFramePaint)
    ->ArgNames({"scroll", "kept"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// Cold runs: a child process opens the package, shows its start page and draws the first frame,
// then prints what it measured as "key=value" words on one line.

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The heap in use, the large blocks the allocator maps on their own included (element slabs may
// be among them).
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int coldRun(const char* folder, bool describe = false)
{
    // The package's content and pages are held before the page is: what the page holds is measured.
    const double cpuStart = cpuSeconds();
    const auto package = openPackage(folder);
    if (package.isFailure()) {
        std::printf("error=%s\n", package.error().text().c_str());
        return 1;
    }
    const auto& opened = package.value();
    const auto landing = opened->page(opened->settings()->landingPage());
    const double cpuOpened = cpuSeconds();
    opened->currentContentData();
    const double cpuContent = cpuSeconds();
    const auto heapBefore = heapInUse();
    const long residentBefore = residentKilobytes();
    const PageDisplay display = displayPage(opened, landing);
    if (display.error) {
        std::printf("error=%s\n", display.error->c_str());
        return 1;
    }
    const double cpuViews = cpuSeconds();
    ViewHost host(display.view, screen);
    host.update();
    const double cpuUpdated = cpuSeconds();
    benchmark::DoNotOptimize(host.render());
    // Everything the process did so far, its start included: what a person waits for.
    const double cpu = cpuSeconds();
    const auto heap = heapInUse() - heapBefore;
    const long resident = residentKilobytes() - residentBefore;
    const std::string tree = host.description();
    const auto elements = std::count(tree.begin(), tree.end(), '\n');
    // Where the CPU time went: the process's start, opening the package, its shown locale's
    // content, the page's views, the runtime's elements and layout, and the painting.
    std::printf("cpu=%.6f heap=%zu resident=%ld elements=%ld start=%.3f open=%.3f content=%.3f views=%.3f "
                "update=%.3f render=%.3f\n",
        cpu, heap, resident, static_cast<long>(elements), cpuStart, cpuOpened - cpuStart, cpuContent - cpuOpened,
        cpuViews - cpuContent, cpuUpdated - cpuViews, cpu - cpuUpdated);
    if (describe)
        std::printf("%s", tree.c_str());
    std::fflush(stdout);
    // The process ends here: tearing the page down is not part of what is measured.
    _exit(0);
}

std::string programPath;

// Runs one cold run in a fresh process and reads its figures back.
std::optional<std::map<std::string, double>> runCold(const fs::path& folder, std::string& error)
{
    const std::string folderText = folder.string();
    char* argv[]
        = {programPath.data(), const_cast<char*>("--cold-run"), const_cast<char*>(folderText.c_str()), nullptr};
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* failure = nullptr;
    if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &failure)) {
        error = failure->message;
        g_error_free(failure);
        return std::nullopt;
    }
    const std::string output = out ? out : "";
    g_free(out);
    g_free(err);
    std::map<std::string, double> figures;
    std::istringstream words(output);
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        if (equals != std::string::npos)
            figures[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
    }
    if (!figures.contains("cpu")) {
        error = "the cold run failed: " + output;
        return std::nullopt;
    }
    return figures;
}

// Time is the child's CPU time to its first frame.
void BM_GeneratedPackageColdFirstFrame(benchmark::State& state)
{
    double elements = 0;
    for (auto _ : state) {
        std::string error;
        const auto figures = runCold(generated().folder(), error);
        if (!figures) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(figures->at("cpu"));
        elements = figures->at("elements");
    }
    state.counters["nodes"] = generated().nodeCount();
    state.counters["elements/node"] = elements / generated().nodeCount();
}
BENCHMARK(BM_GeneratedPackageColdFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Repetitions(1);

// Heap and resident memory the shown page of 10,000 texts holds (decoded tree, views, runtime
// elements, text layouts), per text node; time is the child's CPU time to its first frame.
void BM_TextNodesColdMemory(benchmark::State& state)
{
    std::map<std::string, double> last;
    for (auto _ : state) {
        std::string error;
        const auto figures = runCold(textsPackage().folder(), error);
        if (!figures) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(figures->at("cpu"));
        last = *figures;
    }
    const double nodes = coldTextCount + 1;
    state.counters["heap B/node"] = last["heap"] / nodes;
    state.counters["resident B/node"] = last["resident"] * 1024 / nodes;
    state.counters["elements/node"] = last["elements"] / nodes;
}
BENCHMARK(BM_TextNodesColdMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(1);

} // namespace

int main(int argc, char** argv)
{
    // Cold runs start as the program does (app/main/vitrane.cpp).
    if (argc == 3 && (std::strcmp(argv[1], "--cold-run") == 0 || std::strcmp(argv[1], "--describe") == 0))
        platform::useLargePagesForHeap();
    if (argc == 3 && std::strcmp(argv[1], "--cold-run") == 0)
        return coldRun(argv[2]);
    // For profilers: a cold run that also prints the element tree it drew.
    if (argc == 3 && std::strcmp(argv[1], "--describe") == 0)
        return coldRun(argv[2], true);
    // For profilers: writes the generated package (or, with a count, the page of texts) to a folder
    // that a `--cold-run` or the program can then show; a fourth argument is the landing page's
    // rows ("1 0": the fixed cost's page of one text; "0 952": 19,997 nodes).
    if ((argc >= 3 && argc <= 5) && std::strcmp(argv[1], "--write-package") == 0) {
        const GeneratedPackage package(argc >= 4 ? std::atoi(argv[3]) : 0, fs::path(argv[2]),
            argc == 5 ? std::atoi(argv[4]) : rowsFor(2000));
        return 0;
    }
    programPath = fs::read_symlink("/proc/self/exe").string();
    PageReporter reporter;
    reporter.compare("BM_ExamplePackageToFirstFrame", "BM_ExamplePageDecodedToFirstFrame");
    reporter.compare("BM_GeneratedPackageToFirstFrame", "BM_GeneratedRowsPlainToFirstFrame");
    // The program's runs take turns inside their benchmarks, one repetition each; the in-process
    // pairs take turns by interleaved repetitions.
    auto arguments = bench::interleavedByDefault(argc, argv);
    const int result = bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
    std::error_code ignored;
    fs::remove_all(runsFolder(), ignored);
    return result;
}
