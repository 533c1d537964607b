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
#include "bench/GeneratedRows.h"
#include "bench/PageDisplay.h"
#include "bench/PeerRatio.h"
#include "bench/ProcessSupport.h"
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
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::bench;
using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr Size screen{1920, 1080};
constexpr int cardsPerRow = 4;
// A header of 4 texts and the column, then rows of a stack and 4 cards of 5 nodes each.
constexpr int headerNodes = 5, nodesPerRow = 1 + cardsPerRow * 5;
// The rows of a landing page of about `nodes` nodes (2,000: 95 rows).
constexpr int rowsFor(int nodes)
{
    return std::max(1, (nodes - headerNodes + nodesPerRow / 2) / nodesPerRow);
}
const char* const pictures[cardsPerRow] = {"card-ocean.png", "card-forest.png", "card-ember.png", "card-violet.png"};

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

std::string hex(int value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(12, '0');
    for (int i = 11; i >= 0 && value > 0; --i, value /= 16)
        text[static_cast<std::size_t>(i)] = digits[value % 16];
    return text;
}

// Writes a package through the package model's writers: a landing page of rows of cards
// (a column of 4 header texts + `rowCount` rows x (row + 4 x (card, picture, two texts, band)):
// 2,000 nodes for 95 rows, each text and picture bound to content), or with `textCount` a landing
// page of that many bound texts in one stack; 199 more pages of 12 nodes; every locale holding
// `entryCount` entries (the landing page's among them). The example's pictures and preview
// selections go with it.
class GeneratedPackage {
public:
    static constexpr int pageCount = 200;
    static constexpr int entryCount = 20000;

    // `scrolling`: the landing page's column inside a vertical scroll view.
    explicit GeneratedPackage(int textCount = 0, std::optional<fs::path> keptFolder = std::nullopt,
        int rowCount = rowsFor(2000), bool scrolling = false)
        : rows_(rowCount)
        , scrolling_(scrolling)
    {
        if (keptFolder) {
            folder_ = *keptFolder;
            kept_ = true;
        }
        fs::create_directories(folder_);
        auto package = vitrane::core::Package::make();
        package->assignStatus(vitrane::core::PackageStatus::local);
        package->settings()->setPackageName("Generated");
        // Canada, as the example's preview selections choose: a store supporting both locales.
        vitrane::core::Country canada;
        canada.countryName = "Canada";
        canada.countryCode2L = "CA";
        canada.countryCode3L = "CAN";
        canada.locales = std::vector<std::string>{"en_CA", "fr_CA"};
        canada.defaultLocale = "en_CA";
        package->settings()->setCountries({canada});

        int next = 0;
        auto node = [&next](const std::string& type, const std::string& rest) {
            return "{\"identifier\":\"C0000000-0000-4000-8000-" + hex(next++) + "\",\"viewType\":\"" + type + "\""
                + rest + "}";
        };
        auto entry = [this](const std::string& type, const std::string& binding, const std::string& value) {
            entries_ += std::string(entries_.empty() ? "" : ",") + R"({"type":")" + type
                + R"(","title":"t","identifier":")" + binding + R"(","value":")" + value + "\"}";
            ++entryTotal_;
        };
        auto text = [&](const std::string& binding, int size) {
            entry("public.plain-text", binding, "Text for " + binding);
            return node(
                "text", ",\"content\":\"" + binding + "\",\"font\":{\"fontSize\":" + std::to_string(size) + "}");
        };
        std::string root;
        if (textCount > 0) {
            std::string texts;
            for (int i = 0; i < textCount; ++i) {
                if (i)
                    texts += ',';
                texts += text("gen.t" + std::to_string(i), 13);
            }
            root = node("vstack", ",\"spacing\":2,\"views\":[" + texts + "]");
        } else {
            std::string rowsJSON;
            for (int row = 0; row < rows_; ++row) {
                std::string cards;
                for (int card = 0; card < cardsPerRow; ++card) {
                    const std::string key = "gen.r" + std::to_string(row) + ".c" + std::to_string(card);
                    entry("public.image", key + ".picture", pictures[card]);
                    const std::string children
                        = node("image", ",\"content\":\"" + key + ".picture\",\"width\":64,\"height\":40") + ","
                        + text(key + ".title", 13) + "," + text(key + ".text", 11) + ","
                        + node("color", R"(,"height":4,"color":{"colorSelection":"Hexadecimal","hexValue":"F2A65A"})");
                    if (card)
                        cards += ',';
                    cards += node("vstack", ",\"spacing\":4,\"views\":[" + children + "]");
                }
                if (row)
                    rowsJSON += ',';
                rowsJSON += node("hstack", ",\"spacing\":12,\"views\":[" + cards + "]");
            }
            const std::string header = text("gen.title", 34) + "," + text("gen.subtitle", 17) + ","
                + text("gen.note", 13) + "," + text("gen.credit", 11);
            root = node("vstack", ",\"spacing\":6,\"views\":[" + header + "," + rowsJSON + "]");
            if (scrolling)
                root = node("scrollView", ",\"scrollDirection\":\"vertical\",\"views\":[" + root + "]");
        }
        nodeCount_ = next;

        std::vector<std::shared_ptr<vitrane::core::Page>> pages;
        for (int index = 0; index < pageCount; ++index) {
            auto page = vitrane::core::Page::make(foundation::UUID::random());
            page->settings->setName("Page " + std::to_string(index));
            std::string tree = root;
            if (index > 0) {
                std::string texts;
                for (int i = 0; i < 10; ++i) {
                    if (i)
                        texts += ',';
                    texts += text("gen.p" + std::to_string(index) + ".t" + std::to_string(i), 13);
                }
                tree = node("vstack", ",\"views\":[" + node("hstack", ",\"views\":[" + texts + "]") + "]");
            }
            page->setDecodedViewData(vitrane::ui::ViewData::decodeTree(tree).value());
            pages.push_back(page);
            package->pageIdentifiers.push_back(page->identifier());
        }
        package->addPages(pages);
        package->settings()->setLandingPage(pages.front()->identifier());
        const auto& frame = pages.front()->settings->windowData.appearance.frame;
        window_ = Size{frame.width, frame.height};
        for (int i = entryTotal_; i < entryCount; ++i)
            entry("public.plain-text", "gen.extra" + std::to_string(i), "Extra text " + std::to_string(i));
        const std::string content
            = R"({"contentData":[{"title":"g","identifier":"gen","entries":[)" + entries_ + "]}]}";
        for (const char* locale : {"en_CA", "fr_CA"})
            package->contentDataForAllLocales()[locale] = std::make_shared<vitrane::core::ContentData>(
                foundation::coding::decode<vitrane::core::ContentData>(content).value());
        package->url = folder_;
        const auto written = package->write(true, false);
        while (!written.isCompleted())
            g_main_context_iteration(nullptr, FALSE);
        if (const auto failure = *written.peek()) {
            std::fprintf(stderr, "the generated package was not written: %s\n", failure->description().c_str());
            std::exit(1);
        }
        fs::remove_all(folder_ / "assets");
        fs::copy(examplePackageFolder() / "assets", folder_ / "assets", fs::copy_options::recursive);
        fs::copy_file(runtimePreviewSettingsFile(examplePackageFolder()), runtimePreviewSettingsFile(folder_),
            fs::copy_options::overwrite_existing);
    }
    ~GeneratedPackage()
    {
        if (kept_)
            return;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        fs::remove(runtimePreviewSettingsFile(folder_), ignored);
    }

    const fs::path& folder() const { return folder_; }
    int nodeCount() const { return nodeCount_; }
    int rows() const { return rows_; }
    bool scrolling() const { return scrolling_; }
    // The landing page's window, as the page describes it.
    Size window() const { return window_; }

    // The same rows, described directly.
    View plainView() const { return generatedRowsView(rows_, examplePackageFolder() / "assets"); }

private:
    fs::path folder_ = fs::temp_directory_path()
        / ("vitrane-page-bench-" + std::to_string(getpid()) + "-" + std::to_string(serial_++) + ".qvpkg");
    static inline int serial_ = 0;
    bool kept_ = false;
    int rows_;
    bool scrolling_;
    Size window_;
    std::string entries_;
    int entryTotal_ = 0;
    int nodeCount_ = 0;
};

const GeneratedPackage& generated()
{
    static const GeneratedPackage package;
    return package;
}

// The generated package whose landing page has about `nodes` nodes, written at its first use.
const GeneratedPackage& generatedWithNodes(int nodes)
{
    if (rowsFor(nodes) == generated().rows())
        return generated();
    static std::map<int, std::unique_ptr<GeneratedPackage>> packages;
    auto& package = packages[rowsFor(nodes)];
    if (!package)
        package = std::make_unique<GeneratedPackage>(0, std::nullopt, rowsFor(nodes));
    return *package;
}

// The same, its column inside a scroll view.
const GeneratedPackage& scrollingPackageWithNodes(int nodes)
{
    static std::map<int, std::unique_ptr<GeneratedPackage>> packages;
    auto& package = packages[rowsFor(nodes)];
    if (!package)
        package = std::make_unique<GeneratedPackage>(0, std::nullopt, rowsFor(nodes), true);
    return *package;
}

constexpr int coldTextCount = 10000;

// The landing page of 10,000 bound texts, and its measure: the same package with one text.
const GeneratedPackage& textsPackage()
{
    static const GeneratedPackage package(coldTextCount);
    return package;
}
const GeneratedPackage& oneTextPackage()
{
    static const GeneratedPackage package(1);
    return package;
}

// ---- the real program, started as the run command starts it, beside the plain GTK program

using benchsupport::fileText;
using benchsupport::loadAverage;

using benchsupport::median;
using benchsupport::Runs;

// Every run's folders, kept until the benchmark ends.
const fs::path& runsFolder()
{
    static const fs::path folder = fs::temp_directory_path() / ("vitrane-page-bench-runs-" + std::to_string(getpid()));
    return folder;
}

benchsupport::ChildStart freshRun(const std::string& program)
{
    return benchsupport::freshRun(runsFolder(), program);
}

// The program in builder preview of `package` as the run command starts it: the builder's copy
// "<identifier>.qvpkg" with its preview settings beside it in the documents' "BuilderPreviews",
// the preview's placeholder credentials in the run's settings file.
benchsupport::ChildStart programStart(const fs::path& package)
{
    auto start = freshRun(VITRANE_PROGRAM_PATH);
    const std::string manifest = fileText(package / "manifest.json");
    const auto key = manifest.find("\"identifier\"");
    const auto open = manifest.find('"', manifest.find(':', key) + 1);
    const std::string identifier = manifest.substr(open + 1, manifest.find('"', open + 1) - open - 1);
    const auto previews = fs::path(start.environment["HOME"]) / "Documents" / "BuilderPreviews";
    fs::create_directories(previews);
    const auto copy = previews / (identifier + ".qvpkg");
    fs::copy(package, copy, fs::copy_options::recursive);
    if (fs::exists(runtimePreviewSettingsFile(package)))
        fs::copy_file(runtimePreviewSettingsFile(package), previews / (identifier + ".rtps"));
    const auto defaults = fs::path(start.environment["XDG_CONFIG_HOME"]) / "vitrane" / "defaults";
    fs::create_directories(defaults);
    fs::permissions(defaults, fs::perms::owner_all, fs::perm_options::replace);
    const auto settings = defaults / "com.vastel.ozt.VitraneApp.json";
    std::ofstream(settings) << R"({"qvxAuthToken": "placeholder", "deviceSharedSecretKey": "placeholder", )"
                            << R"("deviceID": "placeholder"})";
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    start.arguments = {"-isBuilderPreviewMode", "YES", "-builderPreviewPackageURL", "file://" + copy.string(),
        "-selectedEnvironment", "PROD"};
    return start;
}

// The plain GTK program showing the generated page's rows from the package's picture files, in a
// window of the program's page window's size.
benchsupport::ChildStart peerStart(const GeneratedPackage& package)
{
    auto start = freshRun(VITRANE_PLAIN_GTK_ROWS_PATH);
    start.arguments
        = {(package.folder() / "assets").string(), std::to_string(package.rows()), std::to_string(cardsPerRow),
            std::to_string(std::lround(package.window().width)), std::to_string(std::lround(package.window().height))};
    if (package.scrolling())
        start.arguments.push_back("scrolling");
    return start;
}

const std::string firstFrameLine = "First frame of page ";

// The real program's figures, printed as they come and again at the end, before the in-process
// ratios (the repetitions of the in-process pairs interleave with everything else).
std::vector<std::string>& headlines()
{
    static std::vector<std::string> lines;
    return lines;
}

template <typename... Values> void headline(const char* format, Values... values)
{
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    std::printf("%s\n", line);
    headlines().push_back(line);
}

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

std::optional<benchsupport::ChildFigures> runToFirstFrame(
    const benchsupport::ChildStart& start, benchmark::State& state)
{
    std::string error;
    auto figures = benchsupport::runUntilLine(start, firstFrameLine, std::chrono::seconds(120), error);
    if (!figures)
        state.SkipWithError((start.program + ": " + error).c_str());
    return figures;
}

// Two kinds of run in turns, the first of each pair alternating; one pair before the timed ones
// (the display's first clients start its services, and the files come into the page cache).
// Time is the first kind's CPU time.
bool pairsInTurns(benchmark::State& state, const std::function<benchsupport::ChildStart()>& first,
    const std::function<benchsupport::ChildStart()>& second, Runs& firstRuns, Runs& secondRuns)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return false;
    }
    if (!runToFirstFrame(first(), state) || !runToFirstFrame(second(), state))
        return false;
    std::printf("load before: %s\n", loadAverage().c_str());
    bool firstGoesFirst = true;
    for (auto _ : state) {
        std::optional<benchsupport::ChildFigures> a, b;
        if (firstGoesFirst) {
            a = runToFirstFrame(first(), state);
            b = a ? runToFirstFrame(second(), state) : std::nullopt;
        } else {
            b = runToFirstFrame(second(), state);
            a = b ? runToFirstFrame(first(), state) : std::nullopt;
        }
        if (!a || !b)
            return false;
        firstGoesFirst = !firstGoesFirst;
        firstRuns.add(*a);
        secondRuns.add(*b);
        state.SetIterationTime(a->cpuSeconds);
    }
    std::printf("load after: %s\n", loadAverage().c_str());
    return true;
}

// The lowest and highest of the pairs' own ratios, subject / peer.
std::pair<double, double> pairRatioSpread(const std::vector<double>& subject, const std::vector<double>& peer)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < subject.size() && i < peer.size(); ++i)
        ratios.push_back(subject[i] / peer[i]);
    if (ratios.empty())
        return {0, 0};
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {*low, *high};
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
    ->ArgName("nodes")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(20000)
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

struct ScrollFigures {
    // Over the quiet second before the wheel, and over the wheel's span.
    double quietFramesPerSecond = 0, quietCpuPerSecond = 0;
    double framesPerSecond = 0, cpuPerSecond = 0;
    // Frames over the wheel's span that drew half the window or more: those that moved the content.
    double wholeFramesPerSecond = 0;
};

constexpr int wheelNotches = 40;
constexpr int notchesOneWay = 10;
constexpr auto notchInterval = std::chrono::milliseconds(100);

// One run: the child started, its window found once its first frame came, then a settling second,
// the quiet second and the wheel's span; the child killed after it.
std::optional<ScrollFigures> scrollRun(const benchsupport::ChildStart& start, Size window, std::string& error)
{
    using Clock = std::chrono::steady_clock;
    static benchsupport::WindowOnDisplay display;
    if (!display.connected()) {
        error = "no X display with the XTEST and DAMAGE extensions: run under xvfb-run";
        return std::nullopt;
    }
    benchsupport::RunningChild child(start, error);
    if (!child.started())
        return std::nullopt;
    const auto fail = [&](const std::string& reason) {
        const std::string& output = child.output();
        error = start.program + ": " + reason + ": " + output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
        return std::nullopt;
    };
    if (!child.waitForLine(firstFrameLine, child.began + std::chrono::seconds(120)))
        return fail(child.ended() ? "it ended before its first frame" : "no first frame before the deadline");
    // Reads what the child writes and the display's reports until the moment.
    const auto waitUntil = [&](Clock::time_point moment) {
        for (;;) {
            child.readAvailable();
            display.readReports();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Clock::now()).count();
            if (left <= 0 || child.ended())
                return !child.ended();
            pollfd readable[2] = {{child.outputDescriptor(), POLLIN, 0}, {display.descriptor(), POLLIN, 0}};
            poll(readable, 2, static_cast<int>(left) + 1);
        }
    };
    const auto findEnd = Clock::now() + std::chrono::seconds(10);
    while (!display.find(
        child.pid(), static_cast<int>(std::lround(window.width)), static_cast<int>(std::lround(window.height)))) {
        if (Clock::now() > findEnd || !waitUntil(Clock::now() + std::chrono::milliseconds(50)))
            return fail("no shown window of its size");
    }
    display.pointAtCentreAndWatch();
    // The work a start leaves for after its first frame (the window's fade-in, idle work) is done.
    if (!waitUntil(Clock::now() + std::chrono::seconds(1)))
        return fail("it ended");
    const auto quietStart = Clock::now();
    const double quietCpu = benchsupport::cpuSecondsOf(child.pid());
    if (!waitUntil(quietStart + std::chrono::seconds(1)))
        return fail("it ended");
    const auto wheelStart = Clock::now();
    const double wheelCpu = benchsupport::cpuSecondsOf(child.pid());
    for (int notch = 0; notch < wheelNotches; ++notch) {
        if (!waitUntil(wheelStart + notch * notchInterval))
            return fail("it ended");
        display.wheel(notch / notchesOneWay % 2 == 0);
    }
    if (!waitUntil(wheelStart + wheelNotches * notchInterval))
        return fail("it ended");
    const auto wheelEnd = Clock::now();
    const double endCpu = benchsupport::cpuSecondsOf(child.pid());
    child.stop();
    const auto seconds
        = [](Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); };
    ScrollFigures figures;
    figures.quietFramesPerSecond = display.framesBetween(quietStart, wheelStart) / seconds(quietStart, wheelStart);
    figures.quietCpuPerSecond = (wheelCpu - quietCpu) / seconds(quietStart, wheelStart);
    figures.framesPerSecond = display.framesBetween(wheelStart, wheelEnd) / seconds(wheelStart, wheelEnd);
    figures.wholeFramesPerSecond = display.framesBetween(wheelStart, wheelEnd, 0.5) / seconds(wheelStart, wheelEnd);
    figures.cpuPerSecond = (endCpu - wheelCpu) / seconds(wheelStart, wheelEnd);
    return figures;
}

struct ScrollRuns {
    std::vector<double> frames, wholeFrames, cpu, quietFrames, quietCpu;
    void add(const ScrollFigures& figures)
    {
        frames.push_back(figures.framesPerSecond);
        wholeFrames.push_back(figures.wholeFramesPerSecond);
        cpu.push_back(figures.cpuPerSecond);
        quietFrames.push_back(figures.quietFramesPerSecond);
        quietCpu.push_back(figures.quietCpuPerSecond);
    }
};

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
    // that a `--cold-run` can then show.
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--write-package") == 0) {
        const GeneratedPackage package(argc == 4 ? std::atoi(argv[3]) : 0, fs::path(argv[2]));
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
