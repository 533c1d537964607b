// Cost of text nodes through the view factory at 1920 x 1080: 1,000 text nodes, each with
// markup (bold, a coloured span, a line break), two bound tokens and two legal-disclaimer markers
// numbered by the page root, in 25 columns of 40 stack nodes. The first evaluation and layout of a new host, and
// the update after one node announces a change (goal: under 1 ms). The peers show the same
// resolved texts as plain runtime texts, so the ratio is what the engine adds.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/PeerRatio.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::ui;
namespace pui = platform::ui;

namespace {

constexpr pui::Size screen{1920, 1080};
constexpr int columns = 25;
constexpr int rows = 40;
constexpr int markers = 10;

std::string marker(int index)
{
    return "${d" + std::to_string(index % markers) + "}";
}

std::shared_ptr<ViewData> nodeOf(ViewType kind, double spacing, ViewDataList children)
{
    auto node = std::make_shared<ViewData>();
    node->setViewType(kind);
    node->setSpacing(spacing);
    node->setViews(std::move(children));
    return node;
}

// The page root (which numbers the disclaimers of its texts): a row of columns of text nodes.
struct TextPage {
    TextPage()
        : settings(CompositeSettings::make())
    {
        testsupport::FixedContent content;
        content.currentLocale = "en_US";
        ViewDataList stacks;
        for (int column = 0; column < columns; ++column) {
            ViewDataList cells;
            for (int row = 0; row < rows; ++row) {
                const int i = column * rows + row;
                const std::string n = std::to_string(i);
                content.texts["copy." + n] = "Save <b>${amount}</b> on <span style=\"color: #FF3B30\">Model "
                                             "${model}</span>"
                    + marker(i) + "<br>Offer ends soon" + marker(i + 1);
                content.texts["amount." + n] = "$" + std::to_string(10 + i % 90);
                content.texts["model." + n] = "X" + std::to_string(i % 17);
                auto node = std::make_shared<ViewData>(ViewType::text);
                node->setContent("copy." + n);
                node->setTokens({{"${amount}", "amount." + n}, {"${model}", "model." + n}});
                node->setLegalDisclaimerTokens({marker(i), marker(i + 1)});
                node->setLineLimit(2);
                texts.push_back(node);
                cells.push_back(std::move(node));
            }
            stacks.push_back(nodeOf(ViewType::vstack, 2, std::move(cells)));
        }
        root = nodeOf(ViewType::vstack, 0, {nodeOf(ViewType::hstack, 4, std::move(stacks))});
        root->isRootView = true;
        provider = testsupport::FixedContentProvider::make(std::move(content));
    }

    pui::View view() const { return compositeView(root, provider); }
    pui::EnvironmentValues environment() const { return pui::EnvironmentValues().with<CompositeSettingsKey>(settings); }

    std::shared_ptr<ViewData> root;
    ViewDataList texts;
    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<testsupport::FixedContentProvider> provider;
};

// One resolved text as a plain runtime text that re-evaluates when its node announces a change.
struct PlainText : pui::Component {
    std::shared_ptr<ViewData> node;
    std::string text;
    PlainText(std::shared_ptr<ViewData> n, std::string t)
        : node(std::move(n))
        , text(std::move(t))
    {
    }
    pui::View body(pui::BodyContext& context) const override
    {
        context.dependOn(pui::observing(*node));
        return pui::Text(text).lineLimit(2);
    }
};

pui::View plainView(const TextPage& page)
{
    std::vector<pui::View> stacks;
    for (int column = 0; column < columns; ++column) {
        std::vector<pui::View> cells;
        for (int row = 0; row < rows; ++row) {
            const int i = column * rows + row;
            cells.push_back(pui::makeView<PlainText>(page.texts[static_cast<std::size_t>(i)],
                "Save $" + std::to_string(10 + i % 90) + " on Model X" + std::to_string(i % 17)
                    + std::to_string(i % markers + 1) + "\nOffer ends soon" + std::to_string((i + 1) % markers + 1)));
        }
        stacks.push_back(pui::VStack(pui::HorizontalAlignment::leading, 2, std::move(cells)));
    }
    return pui::HStack(pui::VerticalAlignment::top, 4, std::move(stacks));
}

// Lets the page number its disclaimers and the texts show the numbers.
void settle(pui::ViewHost& host)
{
    while (host.needsUpdate() || g_main_context_pending(nullptr)) {
        g_main_context_iteration(nullptr, FALSE);
        host.update();
    }
}

template <typename Make> void firstLayout(benchmark::State& state, Make make)
{
    {
        auto warm = make();
        settle(*warm);
    }
    for (auto _ : state) {
        auto host = make();
        host->update();
        // Taking the page down is not part of showing it.
        state.PauseTiming();
        host.reset();
        while (g_main_context_pending(nullptr))
            g_main_context_iteration(nullptr, FALSE);
        state.ResumeTiming();
    }
}

void BM_TextNodesFirstLayout(benchmark::State& state)
{
    TextPage page;
    firstLayout(state, [&] { return std::make_unique<pui::ViewHost>(page.view(), screen, page.environment()); });
    state.counters["nodes"] = columns * rows;
}
BENCHMARK(BM_TextNodesFirstLayout)->Unit(benchmark::kMillisecond);

void BM_PlainTextsFirstLayout(benchmark::State& state)
{
    TextPage page;
    firstLayout(state, [&] { return std::make_unique<pui::ViewHost>(plainView(page), screen); });
}
BENCHMARK(BM_PlainTextsFirstLayout)->Unit(benchmark::kMillisecond);

// One node announces a change; the host brings itself up to date.
void reevaluate(benchmark::State& state, pui::ViewHost& host, const ViewData& node)
{
    const auto before = host.evaluationCount();
    std::int64_t runs = 0;
    for (auto _ : state) {
        node.sendObjectWillChange();
        host.update();
        ++runs;
    }
    state.counters["bodies"] = static_cast<double>(host.evaluationCount() - before) / static_cast<double>(runs);
}

void BM_TextNodeReevaluation(benchmark::State& state)
{
    TextPage page;
    pui::ViewHost host(page.view(), screen, page.environment());
    settle(host);
    const auto numbered = host.accessibilityTree().description();
    state.counters["numbered"] = numbered.find("Offer ends soon2") != std::string::npos;
    reevaluate(state, host, *page.texts[columns * rows / 2]);
}
BENCHMARK(BM_TextNodeReevaluation)->Unit(benchmark::kMicrosecond);

void BM_PlainTextReevaluation(benchmark::State& state)
{
    TextPage page;
    pui::ViewHost host(plainView(page), screen);
    settle(host);
    reevaluate(state, host, *page.texts[columns * rows / 2]);
}
BENCHMARK(BM_PlainTextReevaluation)->Unit(benchmark::kMicrosecond);

// The same change with the node alone on its page: what the text view itself costs, without
// the page around it laid out again.
void BM_TextNodeReevaluationAlone(benchmark::State& state)
{
    TextPage page;
    const auto node = page.texts[columns * rows / 2];
    pui::ViewHost host(viewFactory(node, page.provider), screen, page.environment());
    settle(host);
    reevaluate(state, host, *node);
}
BENCHMARK(BM_TextNodeReevaluationAlone)->Unit(benchmark::kMicrosecond);

void BM_PlainTextReevaluationAlone(benchmark::State& state)
{
    TextPage page;
    const auto node = page.texts[columns * rows / 2];
    pui::ViewHost host(pui::makeView<PlainText>(node, "Save $10 on Model X1\nOffer ends soon2"), screen);
    settle(host);
    reevaluate(state, host, *node);
}
BENCHMARK(BM_PlainTextReevaluationAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_TextNodesFirstLayout", "BM_PlainTextsFirstLayout");
    reporter.compare("BM_TextNodeReevaluation", "BM_PlainTextReevaluation");
    reporter.compare("BM_TextNodeReevaluationAlone", "BM_PlainTextReevaluationAlone");
    // Repetitions of each benchmark and its peer interleave, so both see the same load.
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
