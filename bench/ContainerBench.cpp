// Cost of a page of view nodes through the view factory at 1920 x 1080: about 2,000 nodes of
// nested stacks (rounded backgrounds, spacers, dividers, some variations), shown through the
// page root. First evaluation and layout of a new host (goal: under 25 ms), and the update after
// one node changes (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ui/host/ViewHost.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ColorInfo.h"

using namespace vitrane::ui;
namespace pui = platform::ui;

namespace {

constexpr pui::Size screen{1920, 1080};
constexpr int rows = 17;
constexpr int cardsPerRow = 10;

std::string color(const char* hex)
{
    return std::string(R"({"colorSelection": "Hexadecimal", "hexValue": ")") + hex + R"("})";
}

std::string box(int width, int height, const char* hex)
{
    return R"({"viewType": "vstack", "width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height)
        + R"(, "cornerRadius": 4, "color": )" + color(hex) + R"(, "views": [{"viewType": "spacer"}]})";
}

// One card: a rounded stack of twelve nodes (title bar, a row of two swatches and a spacer, a
// divider, a footer; each bar and swatch a coloured stack around a spacer); every third card has a
// variation that recolours it.
std::string card(int index)
{
    std::string json = R"({"viewType": "vstack", "viewId": "card)" + std::to_string(index)
        + R"(", "spacing": 4, "cornerRadius": 12, "color": )" + color("F2F2F7");
    if (index % 3 == 0) {
        json += R"(, "variations": [{"name": "v", "condition": {"type": 0, "data": {"type": "any", "comparator":
            {"none": {}}, "value": ""}}, "data": {"viewType": "vstack", "color": )"
            + color("E5E5EA") + "}}]";
    }
    json += R"(, "views": [)" + box(150, 20, "0A84FF") + R"(, {"viewType": "hstack", "spacing": 6, "views": [)"
        + box(40, 40, "FF9F0A") + ", " + box(40, 40, "30D158")
        + R"(, {"viewType": "spacer", "minSpacerLength": 8}]}, {"viewType": "divider"}, )" + box(100, 12, "8E8E93")
        + "]}";
    return json;
}

std::string pageJson()
{
    std::string json = R"({"viewType": "vstack", "spacing": 8, "views": [)";
    for (int row = 0; row < rows; ++row) {
        json += std::string(row ? ", " : "") + R"({"viewType": "hstack", "spacing": 8, "views": [)";
        for (int column = 0; column < cardsPerRow; ++column)
            json += std::string(column ? ", " : "") + card(row * cardsPerRow + column);
        json += "]}";
    }
    return json + "]}";
}

int countNodes(const ViewData& node)
{
    int count = 1;
    for (const auto& child : node.views())
        count += countNodes(*child);
    return count;
}

std::size_t countLines(const std::string& text)
{
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n';
    return lines;
}

struct PageSetup {
    std::shared_ptr<ViewData> root = ViewData::decodeTree(pageJson()).value();
    std::shared_ptr<testsupport::FixedContentProvider> provider = testsupport::FixedContentProvider::make();
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();

    pui::EnvironmentValues environment() const { return pui::EnvironmentValues().with<CompositeSettingsKey>(settings); }
};

void BM_ContainerPageFirstEvaluationAndLayout(benchmark::State& state)
{
    PageSetup page;
    state.counters["nodes"] = countNodes(*page.root);
    {
        pui::ViewHost host(compositeView(page.root, page.provider), screen, page.environment());
        host.update();
        state.counters["views"] = static_cast<double>(countLines(host.description()));
        state.counters["lastCardBottom"] = host.frame(pui::ViewId("card169")).value_or(pui::Rect{}).maxY();
    }
    for (auto _ : state) {
        auto host
            = std::make_unique<pui::ViewHost>(compositeView(page.root, page.provider), screen, page.environment());
        host->update();
        // Taking the page down is not part of showing it.
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContainerPageFirstEvaluationAndLayout)->Unit(benchmark::kMillisecond);

// The update after `change` is made to a swatch deep in the page, alternately with `even` true
// and false: the change re-evaluates the swatch's own views only.
template <typename Change> void timeSwatchChange(benchmark::State& state, Change change)
{
    PageSetup page;
    pui::ViewHost host(compositeView(page.root, page.provider), screen, page.environment());
    host.update();
    auto swatch = page.root->views()[rows / 2]->views()[cardsPerRow / 2]->views()[1]->views()[0];
    bool even = true;
    for (auto _ : state) {
        even = !even;
        change(*swatch, even);
        host.update();
    }
}

// Its width: the page is laid out again.
void BM_ContainerPageOneNodeChanged(benchmark::State& state)
{
    timeSwatchChange(state, [](ViewData& swatch, bool even) { swatch.setWidth(even ? 40 : 44); });
}
BENCHMARK(BM_ContainerPageOneNodeChanged)->Unit(benchmark::kMillisecond);

// Its colour: nothing moves.
void BM_ContainerPageOneNodeRecoloured(benchmark::State& state)
{
    timeSwatchChange(state, [](ViewData& swatch, bool even) {
        swatch.modifyColor([&](ColorInfo& color) { color.hexValue = even ? "FF9F0A" : "FF375F"; });
    });
}
BENCHMARK(BM_ContainerPageOneNodeRecoloured)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
