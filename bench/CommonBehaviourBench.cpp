// Cost of what every node's view ends with (visibility, the modifier chain, the entrance animation,
// the reactions and the bounds report) on a page of 2,000 text nodes with a few set properties each,
// in 40 rows of 50, built through the view factory at 1920 x 1080. Each measure runs with views that
// end in nothing (ending:0), in the modifier chain alone (ending:1) and in the whole common behaviour
// (ending:2): the first evaluation of the page in a new host (goal: the chain at most doubles it),
// the page handed in again, the chain built and applied without a host, and the update after one
// node changes (goal: only that node's view evaluated again, under 1 ms). The views ending in
// nothing are the peer: the repetitions of all run in turns (interleaved) and each ending's time as
// a multiple of ending:0's is printed after the table.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <chrono>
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
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/ModifierChain.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
namespace pui = platform::ui;

namespace {

constexpr pui::Size screen{1920, 1080};
constexpr int rows = 40;
constexpr int columns = 50;
constexpr int leafCount = rows * columns;

// A text node as pages have them: a name, a padding, and here and there an opacity, a corner
// radius, an offset or a shadow.
std::shared_ptr<ViewData> textNode(int index)
{
    auto node = std::make_shared<ViewData>(ViewType::text);
    node->setName("No. " + std::to_string(index));
    node->setPadding({2, 0, 0, 0, 0});
    if (index % 2 == 0)
        node->setOpacity(0.9);
    if (index % 3 == 0)
        node->setCornerRadius(4);
    if (index % 5 == 0)
        node->setOffset({1, 1});
    if (index % 7 == 0) {
        ShadowInfo shadow;
        shadow.color = ColorInfo("", 0, 0, 0, 0.3, "", ColorSelection::rgb);
        shadow.radius = 2;
        node->setShadow(shadow);
    }
    return node;
}

struct Page {
    std::shared_ptr<ViewData> root = std::make_shared<ViewData>(ViewType::vstack);
    std::vector<std::shared_ptr<ViewData>> leaves;
    std::shared_ptr<ContentProvider> provider = testsupport::FixedContentProvider::make();
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();

    Page()
    {
        std::vector<std::shared_ptr<ViewData>> rowNodes;
        for (int r = 0; r < rows; ++r) {
            auto row = std::make_shared<ViewData>(ViewType::hstack);
            std::vector<std::shared_ptr<ViewData>> children;
            for (int c = 0; c < columns; ++c) {
                leaves.push_back(textNode(r * columns + c));
                children.push_back(leaves.back());
            }
            row->setViews(std::move(children));
            rowNodes.push_back(std::move(row));
        }
        root->setViews(std::move(rowNodes));
    }
};

// Views of the two kinds on the page, the way every view kind is written: they read their node and
// end with what the measure asks for.
struct BenchView {
    ViewArguments given;
    int ending;

    pui::View finished(pui::BodyContext& context, const pui::View& content) const
    {
        const auto settings = context.environment<CompositeSettingsKey>();
        switch (ending) {
        case 1:
            return applyModifierChain(content, given.data, given.contentProvider, settings);
        case 2:
            return applyCommonViewBehaviour(content, given.data, given.contentProvider, settings);
        default:
            return content;
        }
    }
};

struct BenchText final : pui::Component, BenchView {
    BenchText(ViewArguments a, int c)
        : BenchView{std::move(a), c}
    {
    }
    pui::View body(pui::BodyContext& context) const override
    {
        context.dependOn(pui::observing(*given.data));
        const auto name = resolvedValue(*given.data, &ViewData::name, *given.contentProvider);
        return finished(context, pui::Text(name).font(pui::Font::caption()).lineLimit(1).frame(34, 20));
    }
};

struct BenchStack final : pui::Component, BenchView {
    BenchStack(ViewArguments a, int c)
        : BenchView{std::move(a), c}
    {
    }
    pui::View body(pui::BodyContext& context) const override
    {
        context.dependOn(pui::observing(*given.data));
        const auto& children = given.data->views();
        std::vector<int> places(children.size());
        for (std::size_t i = 0; i < places.size(); ++i)
            places[i] = static_cast<int>(i);
        pui::ForEach items(
            places, [](int i) { return i; },
            [&](int i) { return viewFactory(children[static_cast<std::size_t>(i)], given.contentProvider); });
        if (given.data->viewType() == ViewType::hstack)
            return finished(context, pui::HStack(pui::VerticalAlignment::center, 4, {items}));
        return finished(context, pui::VStack(pui::HorizontalAlignment::leading, 2, {items}));
    }
};

std::shared_ptr<const ViewBuilders> builders(int ending)
{
    auto made = std::make_shared<ViewBuilders>(*ViewBuilders::standard());
    made->set(
        FactoryView::textContentView, [ending](const ViewArguments& a) { return pui::makeView<BenchText>(a, ending); });
    for (auto stack : {FactoryView::vstackView, FactoryView::hstackView})
        made->set(stack, [ending](const ViewArguments& a) { return pui::makeView<BenchStack>(a, ending); });
    return made;
}

pui::View pageView(const Page& page, int ending)
{
    return viewFactory(page.root, page.provider)
        .environment<CompositeSettingsKey>(page.settings)
        .environment<ViewBuildersKey>(builders(ending));
}

// Up to date, and everything the views queued on the main queue run (values their subscriptions
// heard while being built), so that nothing is left for the next measure.
void settle(pui::ViewHost& host)
{
    while (host.needsUpdate())
        g_main_context_iteration(nullptr, TRUE);
    while (g_main_context_iteration(nullptr, FALSE)) { }
}

// A new host for the page: every view evaluated, laid out and its subscriptions made. The host's
// end is not measured.
double firstEvaluationSeconds(const Page& page, int ending, benchmark::State* state = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    auto host = std::make_unique<pui::ViewHost>(pageView(page, ending), screen);
    settle(*host);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state)
        state->PauseTiming();
    host.reset();
    if (state)
        state->ResumeTiming();
    return seconds;
}

void BM_CommonBehaviourFirstEvaluation(benchmark::State& state)
{
    const int ending = static_cast<int>(state.range(0));
    Page page;
    firstEvaluationSeconds(page, ending); // texts shaped, default device applied
    for (auto _ : state)
        firstEvaluationSeconds(page, ending, &state);
    {
        pui::ViewHost host(pageView(page, ending), screen);
        settle(host);
        state.counters["evaluationsPerLeaf"] = static_cast<double>(host.evaluationCount()) / leafCount;
    }
    if (ending != 0) {
        // Beside the page whose views end in nothing, measured alternately so both see the same load.
        double with = 0, without = 0;
        for (int i = 0; i < 5; ++i) {
            with += firstEvaluationSeconds(page, ending);
            without += firstEvaluationSeconds(page, 0);
        }
        state.counters["vsNothing"] = with / without;
        state.counters["usPerViewAdded"] = (with - without) / 5 * 1e6 / (leafCount + rows + 1);
    }
}
BENCHMARK(BM_CommonBehaviourFirstEvaluation)->DenseRange(0, 2)->ArgName("ending")->Unit(benchmark::kMillisecond);

void BM_CommonBehaviourReevaluation(benchmark::State& state)
{
    // The whole page handed in again: every factory and view evaluates, nothing is created.
    const int ending = static_cast<int>(state.range(0));
    Page page;
    pui::ViewHost host(pageView(page, ending), screen);
    settle(host);
    for (auto _ : state) {
        host.setRoot(pageView(page, ending));
        settle(host);
    }
}
BENCHMARK(BM_CommonBehaviourReevaluation)->DenseRange(0, 2)->ArgName("ending")->Unit(benchmark::kMillisecond);

void BM_ModifierChainPerView(benchmark::State& state)
{
    // The chain's 28 members built and applied to a text, without a host.
    Page page;
    const pui::View text = pui::Text("No. 0");
    for (auto _ : state) {
        for (const auto& leaf : page.leaves)
            benchmark::DoNotOptimize(applyModifierChain(text, leaf, page.provider, page.settings));
    }
    state.SetItemsProcessed(state.iterations() * leafCount);
}
BENCHMARK(BM_ModifierChainPerView)->Unit(benchmark::kMillisecond);

void BM_CommonBehaviourOneNodeChange(benchmark::State& state)
{
    const int ending = static_cast<int>(state.range(0));
    Page page;
    pui::ViewHost host(pageView(page, ending), screen);
    settle(host);
    const auto& changed = page.leaves[leafCount / 2];
    const std::size_t before = host.evaluationCount();
    double opacity = 0.5;
    for (auto _ : state) {
        // A property of the chain: the node's view evaluates again, the page is laid out again.
        opacity = opacity == 0.5 ? 0.6 : 0.5;
        changed->setOpacity(opacity);
        host.update();
    }
    state.counters["evaluationsPerChange"]
        = static_cast<double>(host.evaluationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CommonBehaviourOneNodeChange)->DenseRange(0, 2)->ArgName("ending")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    for (const char* measure : {"BM_CommonBehaviourFirstEvaluation", "BM_CommonBehaviourReevaluation",
             "BM_CommonBehaviourOneNodeChange"})
        for (const char* ending : {"/ending:1", "/ending:2"})
            reporter.compare(std::string(measure) + ending, std::string(measure) + "/ending:0");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
