// From a page's JSON file to the first frame drawn, at 1920 x 1080: reading and decoding the view
// tree, the page store, building the views through the factory, layout and painting. Two pages:
// the sample package's start page (goal: under 150 ms) and a generated page of 2,000 nodes in
// rows of picture cards (goal: under 400 ms). Peers: the start page from a tree decoded
// beforehand (what reading and decoding cost), and the generated page's rows described directly
// with the UI runtime's primitives (what the engine costs over plain descriptions).
// Cold runs start a fresh process per run (this program again, with `--cold-run`), which is what a
// person meets: the generated page's CPU time to the first frame (goal: under 300 ms), and the heap
// a page of 10,000 shown text nodes holds per node (goal: under 4 KB).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "bench/PeerRatio.h"
#include "examples/sample/FolderContentProvider.h"
#include "examples/sample/PageDisplay.h"
#include "examples/sample/SamplePackage.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::examples;
using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr Size screen{1920, 1080};
constexpr int rows = 95;
constexpr int cardsPerRow = 4;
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

// A package of one page with rows of cards: 4 header texts + 95 rows x (row + 4 x (card,
// picture, two texts, band)) = 2,000 nodes, each text and picture bound to content. With
// `textCount`, a page of that many texts bound to content in one stack instead.
class GeneratedPackage {
public:
    explicit GeneratedPackage(int textCount = 0, std::optional<fs::path> keptFolder = std::nullopt)
    {
        if (keptFolder) {
            folder_ = *keptFolder;
            kept_ = true;
        }
        const auto page = folder_ / "B0000000-0000-4000-8000-000000000000.qvpg";
        fs::create_directories(page);
        fs::copy(showroomPackageFolder() / "assets", folder_ / "assets", fs::copy_options::recursive);
        fs::create_directories(folder_ / "content_data");
        std::ofstream(folder_ / "manifest.json")
            << R"({"packageVersion":7,"identifier":"B0000000-0000-4000-8000-000000000001"})";
        std::ofstream(folder_ / "pageIdentifiers.json") << R"(["B0000000-0000-4000-8000-000000000000"])";
        std::ofstream(page / "manifest.json")
            << R"({"pageVersion":7,"identifier":"B0000000-0000-4000-8000-000000000000"})";
        std::ofstream(page / "properties.json") << "{}";

        int next = 0;
        auto node = [&next](const std::string& type, const std::string& rest) {
            return "{\"identifier\":\"C0000000-0000-4000-8000-" + hex(next++) + "\",\"viewType\":\"" + type + "\""
                + rest + "}";
        };
        auto entry = [this](const std::string& type, const std::string& binding, const std::string& value) {
            entries_ += std::string(entries_.empty() ? "" : ",") + R"({"type":")" + type
                + R"(","title":"t","identifier":")" + binding + R"(","value":")" + value + "\"}";
        };
        auto text = [&](const std::string& binding, int size) {
            entry("public.plain-text", binding, "Text for " + binding);
            return node(
                "text", ",\"content\":\"" + binding + "\",\"font\":{\"fontSize\":" + std::to_string(size) + "}");
        };
        std::string rowsJSON;
        for (int row = 0; row < rows; ++row) {
            std::string cards;
            for (int card = 0; card < cardsPerRow; ++card) {
                const std::string key = "gen.r" + std::to_string(row) + ".c" + std::to_string(card);
                entry("public.image", key + ".picture", pictures[card]);
                const std::string children
                    = node("image", ",\"content\":\"" + key + ".picture\",\"width\":64,\"height\":40") + ","
                    + text(key + ".title", 13) + "," + text(key + ".text", 11) + ","
                    + node("color", R"(,"height":4,"color":{"colorSelection":"Hexadecimal","hexValue":"F2A65A"})");
                cards += (card ? "," : "") + node("vstack", ",\"spacing\":4,\"views\":[" + children + "]");
            }
            rowsJSON += (row ? "," : "") + node("hstack", ",\"spacing\":12,\"views\":[" + cards + "]");
        }
        const std::string header = text("gen.title", 34) + "," + text("gen.subtitle", 17) + "," + text("gen.note", 13)
            + "," + text("gen.credit", 11);
        std::string root = node("vstack", ",\"spacing\":6,\"views\":[" + header + "," + rowsJSON + "]");
        if (textCount > 0) {
            next = 0;
            entries_.clear();
            std::string texts;
            for (int i = 0; i < textCount; ++i)
                texts += (i ? "," : "") + text("gen.t" + std::to_string(i), 13);
            root = node("vstack", ",\"spacing\":2,\"views\":[" + texts + "]");
        }
        nodeCount_ = next;
        std::ofstream(page / "viewData.json") << root;
        std::ofstream(folder_ / "content_data" / "en_US.json")
            << R"({"contentData":[{"title":"g","identifier":"gen","entries":[)" << entries_ << "]}]}";
    }
    ~GeneratedPackage()
    {
        if (kept_)
            return;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const fs::path& folder() const { return folder_; }
    int nodeCount() const { return nodeCount_; }

    // The same rows, described directly.
    View plainView() const
    {
        std::vector<View> children;
        for (const char* header : {"gen.title", "gen.subtitle", "gen.note", "gen.credit"})
            children.push_back(Text(std::string("Text for ") + header));
        const auto assets = showroomPackageFolder() / "assets";
        for (int row = 0; row < rows; ++row) {
            std::vector<View> cards;
            for (int card = 0; card < cardsPerRow; ++card) {
                const std::string key = "gen.r" + std::to_string(row) + ".c" + std::to_string(card);
                cards.push_back(VStack(HorizontalAlignment::center, 4,
                    {View(Image::file((assets / pictures[card]).string()).resizable()).frame(64, 40),
                        View(Text("Text for " + key + ".title")).font(Font::system(13)),
                        View(Text("Text for " + key + ".text")).font(Font::system(11)),
                        View(Color::rgba8(0xF2, 0xA6, 0x5A)).frame(std::nullopt, 4)}));
            }
            children.push_back(HStack(VerticalAlignment::center, 12, cards));
        }
        return VStack(HorizontalAlignment::center, 6, children);
    }

private:
    fs::path folder_ = fs::temp_directory_path()
        / ("vitrane-page-bench-" + std::to_string(getpid()) + "-" + std::to_string(serial_++) + ".qvpkg");
    static inline int serial_ = 0;
    bool kept_ = false;
    std::string entries_;
    int nodeCount_ = 0;
};

const GeneratedPackage& generated()
{
    static const GeneratedPackage package;
    return package;
}

void pageToFirstFrame(benchmark::State& state, const fs::path& packageFolder)
{
    const auto package = SamplePackage::open(packageFolder).value();
    const auto provider = FolderContentProvider::make(package);
    for (auto _ : state) {
        const PageDisplay display = displayPage(package.pages().front(), provider);
        if (display.error) {
            state.SkipWithError(display.error->c_str());
            return;
        }
        drawFirstFrame(display.view);
        state.PauseTiming();
        settlePictures();
        state.ResumeTiming();
    }
}

void BM_SamplePageToFirstFrame(benchmark::State& state)
{
    pageToFirstFrame(state, showroomPackageFolder());
}
BENCHMARK(BM_SamplePageToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_SamplePageDecodedToFirstFrame(benchmark::State& state)
{
    const auto package = SamplePackage::open(showroomPackageFolder()).value();
    const auto provider = FolderContentProvider::make(package);
    const PageDisplay decoded = displayPage(package.pages().front(), provider);
    for (auto _ : state) {
        drawFirstFrame(pageRootView(decoded.root, provider, vitrane::ui::CompositeSettings::make()));
        state.PauseTiming();
        settlePictures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SamplePageDecodedToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_GeneratedPageToFirstFrame(benchmark::State& state)
{
    pageToFirstFrame(state, generated().folder());
    state.counters["nodes"] = generated().nodeCount();
}
BENCHMARK(BM_GeneratedPageToFirstFrame)->Unit(benchmark::kMillisecond);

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

constexpr int coldTextCount = 10000;

double cpuSeconds()
{
    rusage usage {};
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
    const auto package = SamplePackage::open(folder).value();
    const auto provider = FolderContentProvider::make(package);
    const auto heapBefore = heapInUse();
    const long residentBefore = residentKilobytes();
    const PageDisplay display = displayPage(package.pages().front(), provider);
    if (display.error) {
        std::printf("error=%s\n", display.error->c_str());
        return 1;
    }
    ViewHost host(display.view, screen);
    host.update();
    benchmark::DoNotOptimize(host.render());
    // Everything the process did so far, its start included: what a person waits for.
    const double cpu = cpuSeconds();
    const auto heap = heapInUse() - heapBefore;
    const long resident = residentKilobytes() - residentBefore;
    const std::string tree = host.description();
    const auto elements = std::count(tree.begin(), tree.end(), '\n');
    std::printf("cpu=%.6f heap=%zu resident=%ld elements=%ld\n", cpu, heap, resident, static_cast<long>(elements));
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
    char* argv[] = {programPath.data(), const_cast<char*>("--cold-run"), const_cast<char*>(folderText.c_str()), nullptr};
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
void BM_GeneratedPageColdFirstFrame(benchmark::State& state)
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
BENCHMARK(BM_GeneratedPageColdFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Heap and resident memory the shown page of 10,000 texts holds (decoded tree, views, runtime
// elements, text layouts), per text node; time is the child's CPU time to its first frame.
void BM_TextNodesColdMemory(benchmark::State& state)
{
    static const GeneratedPackage texts(coldTextCount);
    std::map<std::string, double> last;
    for (auto _ : state) {
        std::string error;
        const auto figures = runCold(texts.folder(), error);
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
BENCHMARK(BM_TextNodesColdMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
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
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_SamplePageToFirstFrame", "BM_SamplePageDecodedToFirstFrame");
    reporter.compare("BM_GeneratedPageToFirstFrame", "BM_GeneratedRowsPlainToFirstFrame");
    return bench::runBenchmarks(argc, argv, reporter);
}
