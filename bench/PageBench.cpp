// From a page's JSON file to the first frame drawn, at 1920 x 1080: reading and decoding the view
// tree, the page store, building the views through the factory, layout and painting. Two pages:
// the sample package's start page (goal: under 150 ms) and a generated page of 2,000 nodes in
// rows of picture cards (goal: under 400 ms). Peers: the start page from a tree decoded
// beforehand (what reading and decoding cost), and the generated page's rows described directly
// with the UI runtime's primitives (what the engine costs over plain descriptions).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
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
// picture, two texts, band)) = 2,000 nodes, each text and picture bound to content.
class GeneratedPackage {
public:
    GeneratedPackage()
    {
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
        const std::string root = node("vstack", ",\"spacing\":6,\"views\":[" + header + "," + rowsJSON + "]");
        nodeCount_ = next;
        std::ofstream(page / "viewData.json") << root;
        std::ofstream(folder_ / "content_data" / "en_US.json")
            << R"({"contentData":[{"title":"g","identifier":"gen","entries":[)" << entries_ << "]}]}";
    }
    ~GeneratedPackage()
    {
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
    fs::path folder_ = fs::temp_directory_path() / ("vitrane-page-bench-" + std::to_string(getpid()) + ".qvpkg");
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

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_SamplePageToFirstFrame", "BM_SamplePageDecodedToFirstFrame");
    reporter.compare("BM_GeneratedPageToFirstFrame", "BM_GeneratedRowsPlainToFirstFrame");
    return bench::runBenchmarks(argc, argv, reporter);
}
