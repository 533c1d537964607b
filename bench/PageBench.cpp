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
#include "bench/GeneratedRows.h"
#include "bench/PageDisplay.h"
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
// Beside it, the landing page as a static HTML page for the browsers (htmlFile()), written from the
// same nodes: the same texts in the same font (DejaVu Sans, sizes in pixels as the program's), the
// package's own picture files, the rows laid out as the program lays them out (the page's column at
// the window's top left, as wide as its widest row, its children centred in it; cards sharing a
// row's width, their bands as wide as the card), black on white. Its script writes
// "First frame of page ..." to the console after the first frame drawn once everything loaded.
class GeneratedPackage {
public:
    static constexpr int pageCount = 200;
    static constexpr int entryCount = 20000;

    // `scrolling`: the landing page's column inside a vertical scroll view. `window`: the landing
    // page's window (none: as a page has it by default, 1000 x 800).
    explicit GeneratedPackage(int textCount = 0, std::optional<fs::path> keptFolder = std::nullopt,
        int rowCount = rowsFor(2000), bool scrolling = false, std::optional<Size> window = std::nullopt)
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
        // The landing page's HTML is written by `text` and the loops below while they write its nodes.
        std::string html;
        bool landing = true;
        auto text = [&](const std::string& binding, int size) {
            entry("public.plain-text", binding, "Text for " + binding);
            if (landing)
                html += "<div class=\"s" + std::to_string(size) + "\">Text for " + binding + "</div>";
            return node(
                "text", ",\"content\":\"" + binding + "\",\"font\":{\"fontSize\":" + std::to_string(size) + "}");
        };
        std::string root;
        if (textCount > 0) {
            html += "<div class=\"column texts\">";
            std::string texts;
            for (int i = 0; i < textCount; ++i) {
                if (i)
                    texts += ',';
                texts += text("gen.t" + std::to_string(i), 13);
            }
            root = node("vstack", ",\"spacing\":2,\"views\":[" + texts + "]");
            html += "</div>";
        } else {
            std::string rowsJSON;
            html += "<div class=\"column rows\">";
            // The header's texts come first in the column, as in the page; each text in its own
            // statement, so that the HTML has them in the page's order.
            std::string header = text("gen.title", 34);
            header += "," + text("gen.subtitle", 17);
            header += "," + text("gen.note", 13);
            header += "," + text("gen.credit", 11);
            const std::string assets = folder_.filename().string() + "/assets/";
            for (int row = 0; row < rows_; ++row) {
                std::string cards;
                html += "<div class=\"row\">";
                for (int card = 0; card < cardsPerRow; ++card) {
                    const std::string key = "gen.r" + std::to_string(row) + ".c" + std::to_string(card);
                    entry("public.image", key + ".picture", pictures[card]);
                    html += "<div class=\"card\"><img src=\"" + assets + pictures[card] + "\" alt=\"\">";
                    std::string children
                        = node("image", ",\"content\":\"" + key + ".picture\",\"width\":64,\"height\":40");
                    children += "," + text(key + ".title", 13);
                    children += "," + text(key + ".text", 11);
                    children += ","
                        + node("color", R"(,"height":4,"color":{"colorSelection":"Hexadecimal","hexValue":"F2A65A"})");
                    html += "<div class=\"band\"></div></div>";
                    if (card)
                        cards += ',';
                    cards += node("vstack", ",\"spacing\":4,\"views\":[" + children + "]");
                }
                html += "</div>";
                if (row)
                    rowsJSON += ',';
                rowsJSON += node("hstack", ",\"spacing\":12,\"views\":[" + cards + "]");
            }
            html += "</div>";
            root = node("vstack", ",\"spacing\":6,\"views\":[" + header + "," + rowsJSON + "]");
            if (scrolling)
                root = node("scrollView", ",\"scrollDirection\":\"vertical\",\"views\":[" + root + "]");
        }
        nodeCount_ = next;
        landing = false;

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
        auto& frame = pages.front()->settings->windowData.appearance.frame;
        if (window) {
            frame.width = frame.maxWidth = window->width;
            frame.height = frame.maxHeight = window->height;
        }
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
        writeHtml(html);
    }
    ~GeneratedPackage()
    {
        if (kept_)
            return;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        fs::remove(runtimePreviewSettingsFile(folder_), ignored);
        fs::remove(htmlFile(), ignored);
    }

    // The landing page as a static HTML page, beside the package folder.
    fs::path htmlFile() const { return fs::path(folder_).replace_extension(".html"); }

    const fs::path& folder() const { return folder_; }
    int nodeCount() const { return nodeCount_; }
    int rows() const { return rows_; }
    bool scrolling() const { return scrolling_; }
    // The landing page's window, as the page describes it.
    Size window() const { return window_; }

    // The same rows, described directly.
    View plainView() const { return generatedRowsView(rows_, examplePackageFolder() / "assets"); }

private:
    void writeHtml(const std::string& body) const
    {
        // Pango's line height for DejaVu Sans is its ascent and descent, as CSS's "normal" is.
        std::ofstream(htmlFile()) << R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Generated</title><style>
html, body { margin: 0; height: 100%; background: #FFFFFF; color: #000000; }
body { font-family: "DejaVu Sans"; overflow-y: )"
                                  << (scrolling_ ? "auto" : "hidden") << R"(; }
.column { display: flex; flex-direction: column; align-items: center; }
.rows { gap: 6px; } .texts { display: inline-flex; gap: 2px; }
.row { display: flex; align-items: center; gap: 12px; align-self: stretch; }
.card { flex: 1 1 0; display: flex; flex-direction: column; align-items: center; gap: 4px; }
.card img { width: 64px; height: 40px; }
.band { height: 4px; align-self: stretch; background: #F2A65A; }
.s34 { font-size: 34px; } .s17 { font-size: 17px; } .s13 { font-size: 13px; } .s11 { font-size: 11px; }
</style></head><body>)" << body << R"(<script>
addEventListener("load", () => requestAnimationFrame(() => requestAnimationFrame(() =>
  console.log("First frame of page " + document.title + " at " + (performance.now() / 1000).toFixed(2)
    + " s after the navigation"))));
</script></body></html>
)";
    }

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
    char line[1024];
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

struct ScrollFigures {
    // Over the quiet second before the wheel, and over the wheel's span.
    double quietFramesPerSecond = 0, quietCpuPerSecond = 0;
    double framesPerSecond = 0, cpuPerSecond = 0;
    // Frames over the wheel's span that drew half the window or more: those that moved the content.
    double wholeFramesPerSecond = 0;
    // Frames over the wheel's span that showed something else than the one before (where the
    // display read the window's pixels with each report).
    double distinctFramesPerSecond = 0;
};

constexpr auto notchInterval = std::chrono::milliseconds(100);

// The wheel's notches: `notches` in all, `oneWay` down, as many up, and so on.
struct Wheel {
    int notches = 40;
    int oneWay = 10;
};

// The display the benchmark was started on ($DISPLAY).
benchsupport::WindowOnDisplay& startingDisplay()
{
    static benchsupport::WindowOnDisplay display;
    return display;
}

// One run: the child started, its window found once its first frame came (or, `wholeScreen`, the
// screen watched in its place), then a settling second, the quiet second and the wheel's span; the
// child (and every process it started) killed after it. CPU is the whole process tree's
// (ProcessTree.h).
std::optional<ScrollFigures> scrollRun(const benchsupport::ChildStart& start, Size window, std::string& error,
    benchsupport::WindowOnDisplay& display = startingDisplay(), Wheel wheel = {}, bool wholeScreen = false)
{
    using Clock = std::chrono::steady_clock;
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
    if (wholeScreen)
        display.takeScreen();
    while (!wholeScreen
        && !display.find(
            child.pid(), static_cast<int>(std::lround(window.width)), static_cast<int>(std::lround(window.height)))) {
        if (Clock::now() > findEnd || !waitUntil(Clock::now() + std::chrono::milliseconds(50)))
            return fail("no shown window of its size");
    }
    display.pointAtCentreAndWatch();
    // The work a start leaves for after its first frame (the window's fade-in, idle work) is done.
    if (!waitUntil(Clock::now() + std::chrono::seconds(1)))
        return fail("it ended");
    const auto quietStart = Clock::now();
    const double quietCpu = benchsupport::treeCpuSeconds(child.pid());
    if (!waitUntil(quietStart + std::chrono::seconds(1)))
        return fail("it ended");
    const auto wheelStart = Clock::now();
    const double wheelCpu = benchsupport::treeCpuSeconds(child.pid());
    for (int notch = 0; notch < wheel.notches; ++notch) {
        if (!waitUntil(wheelStart + notch * notchInterval))
            return fail("it ended");
        display.wheel(notch / wheel.oneWay % 2 == 0);
    }
    if (!waitUntil(wheelStart + wheel.notches * notchInterval))
        return fail("it ended");
    const auto wheelEnd = Clock::now();
    const double endCpu = benchsupport::treeCpuSeconds(child.pid());
    benchsupport::killTree(child);
    const auto seconds
        = [](Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); };
    ScrollFigures figures;
    figures.quietFramesPerSecond = display.framesBetween(quietStart, wheelStart) / seconds(quietStart, wheelStart);
    figures.quietCpuPerSecond = (wheelCpu - quietCpu) / seconds(quietStart, wheelStart);
    figures.framesPerSecond = display.framesBetween(wheelStart, wheelEnd) / seconds(wheelStart, wheelEnd);
    figures.wholeFramesPerSecond = display.framesBetween(wheelStart, wheelEnd, 0.5) / seconds(wheelStart, wheelEnd);
    figures.distinctFramesPerSecond
        = display.distinctFramesBetween(wheelStart, wheelEnd) / seconds(wheelStart, wheelEnd);
    figures.cpuPerSecond = (endCpu - wheelCpu) / seconds(wheelStart, wheelEnd);
    return figures;
}

struct ScrollRuns {
    std::vector<double> frames, wholeFrames, distinctFrames, cpu, quietFrames, quietCpu;
    void add(const ScrollFigures& figures)
    {
        distinctFrames.push_back(figures.distinctFramesPerSecond);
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

// ---- the program beside a browser kiosk, a plain web view and the plain GTK program

// Each on an X display of the benchmark's own whose screen is the page's window (PrivateDisplay.h):
// the browser's kiosk window fills its screen, the others open their window of that size on it.
enum class Kind { program, chromium, webView, plainGtk };
constexpr Kind allKinds[] = {Kind::program, Kind::chromium, Kind::webView, Kind::plainGtk};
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

// The kinds that run: all four, or those VITRANE_PAGE_BENCH_KINDS names (a comma-separated list of
// "program", "chromium", "webkit", "gtk"), to compare the program with one peer without the others'
// minutes of runs (the browsers' above all).
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> chosen = [] {
        const char* named = std::getenv("VITRANE_PAGE_BENCH_KINDS");
        if (!named || !*named)
            return std::vector<Kind>(std::begin(allKinds), std::end(allKinds));
        const std::string list = std::string(",") + named + ",";
        const std::pair<const char*, Kind> names[]
            = {{",program,", Kind::program}, {",chromium,", Kind::chromium}, {",webkit,", Kind::webView},
                {",gtk,", Kind::plainGtk}};
        std::vector<Kind> picked;
        for (const auto& [name, kind] : names)
            if (list.find(name) != std::string::npos)
                picked.push_back(kind);
        return picked;
    }();
    return chosen;
}

struct KioskDisplay {
    benchsupport::PrivateDisplay server;
    benchsupport::WindowOnDisplay window;
    KioskDisplay(int width, int height)
        : server(width, height)
        , window(server.name().empty() ? ":none" : server.name().c_str())
    {
    }
};

// The display of a window's size, started at its first use and kept to the benchmark's end.
KioskDisplay& kioskDisplay(Size window)
{
    static std::map<std::pair<long, long>, std::unique_ptr<KioskDisplay>> displays;
    auto& display = displays[{std::lround(window.width), std::lround(window.height)}];
    if (!display)
        display = std::make_unique<KioskDisplay>(
            static_cast<int>(std::lround(window.width)), static_cast<int>(std::lround(window.height)));
    return *display;
}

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

// The run of one kind showing the generated page on `display`. The plain GTK program shows the
// rows (or, for a page of one text, one label); the browser and the web view the page's HTML.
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

// The figures of one kind's runs.
struct TreeRuns {
    std::vector<double> wall, cpu, pss, owned, peak, processes;
    benchsupport::TreeFigures last;
    void add(const benchsupport::TreeRun& run)
    {
        wall.push_back(run.shownSeconds);
        cpu.push_back(run.tree.cpuSeconds);
        pss.push_back(run.tree.pssMegabytes);
        owned.push_back(run.tree.privateMegabytes);
        peak.push_back(run.tree.largestPeakMegabytes());
        processes.push_back(static_cast<double>(run.tree.processes.size()));
        last = run.tree;
    }
};

// Each process's own peak in the last run, the largest first: "name peak, ...".
std::string peaksText(const benchsupport::TreeFigures& tree)
{
    auto processes = tree.processes;
    std::sort(processes.begin(), processes.end(),
        [](const auto& a, const auto& b) { return a.peakMegabytes > b.peakMegabytes; });
    std::string text;
    for (const auto& process : processes) {
        char part[96];
        std::snprintf(
            part, sizeof part, "%s%s %.1f", text.empty() ? "" : ", ", process.name.c_str(), process.peakMegabytes);
        text += part;
    }
    return text;
}

// Rounds of the four kinds' runs in turns, the first of each round going round: each run's figures
// are given to `take`, which keeps them and returns the time the benchmark counts for the program.
template <typename Run, typename Take> bool roundsOfKinds(benchmark::State& state, const Run& run, const Take& take)
{
    std::printf("load before: %s\n", loadAverage().c_str());
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kinds().size(); ++i) {
            const Kind kind = kinds()[(round + i) % kinds().size()];
            const auto figures = run(kind);
            if (!figures)
                return false;
            const double time = take(kind, *figures);
            if (kind == Kind::program)
                state.SetIterationTime(time);
        }
        ++round;
    }
    std::printf("load after: %s\n", loadAverage().c_str());
    return true;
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

// The four kinds in turns on the display of the page's window, the first of each round going round;
// first a round that takes each kind's settled picture. The program's run ends at its first-frame
// line; a peer's at its first fully drawn frame: when the screen first shows its settled picture
// (the screen read every few milliseconds). Time is the program's CPU time.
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
