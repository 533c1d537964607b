// Cost of text nodes through the view factory at 1920 x 1080: 1,000 text nodes, each with
// markup (bold, a coloured span, a line break), two bound tokens and two legal-disclaimer markers
// numbered by the page, in 25 columns of 40. The first evaluation and layout of a new host, and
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
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/environment/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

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

struct TextPage {
    TextPage()
        : root(std::make_shared<ViewData>(ViewType::vstack))
        , settings(CompositeSettings::make())
    {
        testsupport::FixedContent content;
        content.currentLocale = "en_US";
        ViewDataList nodes;
        for (int i = 0; i < columns * rows; ++i) {
            const std::string n = std::to_string(i);
            content.texts["copy." + n] = "Save <b>${amount}</b> on <span style=\"color: #FF3B30\">Model ${model}</span>"
                + marker(i) + "<br>Offer ends soon" + marker(i + 1);
            content.texts["amount." + n] = "$" + std::to_string(10 + i % 90);
            content.texts["model." + n] = "X" + std::to_string(i % 17);
            auto node = std::make_shared<ViewData>(ViewType::text);
            node->setContent("copy." + n);
            node->setTokens({{"${amount}", "amount." + n}, {"${model}", "model." + n}});
            node->setLegalDisclaimerTokens({marker(i), marker(i + 1)});
            node->setLineLimit(2);
            nodes.push_back(std::move(node));
        }
        root->setViews(nodes);
        provider = testsupport::FixedContentProvider::make(std::move(content));
        manager = settings->legalDisclaimerManager(root);
        LegalDisclaimerSummary summary;
        for (int i = 0; i < markers; ++i)
            summary.tokens.push_back({marker(i), ""});
        manager->updateDisclaimers({summary});
    }

    // The nodes in columns, each through the factory.
    pui::View view() const
    {
        std::vector<pui::View> stacks;
        for (int column = 0; column < columns; ++column) {
            std::vector<pui::View> cells;
            for (int row = 0; row < rows; ++row)
                cells.push_back(viewFactory(root->child(column * rows + row), provider));
            stacks.push_back(pui::VStack(pui::HorizontalAlignment::leading, 2, std::move(cells)));
        }
        return pui::HStack(pui::VerticalAlignment::top, 4, std::move(stacks));
    }

    pui::EnvironmentValues environment() const { return pui::EnvironmentValues().with<CompositeSettingsKey>(settings); }

    std::shared_ptr<ViewData> root;
    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    std::shared_ptr<LegalDisclaimerManager> manager;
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
            cells.push_back(pui::makeView<PlainText>(page.root->child(i),
                "Save $" + std::to_string(10 + i % 90) + " on Model X" + std::to_string(i % 17)
                    + std::to_string(i % markers + 1) + "\nOffer ends soon" + std::to_string((i + 1) % markers + 1)));
        }
        stacks.push_back(pui::VStack(pui::HorizontalAlignment::leading, 2, std::move(cells)));
    }
    return pui::HStack(pui::VerticalAlignment::top, 4, std::move(stacks));
}

void BM_TextNodesFirstLayout(benchmark::State& state)
{
    TextPage page;
    {
        pui::ViewHost warm(page.view(), screen, page.environment());
    }
    for (auto _ : state) {
        pui::ViewHost host(page.view(), screen, page.environment());
        benchmark::DoNotOptimize(host.needsUpdate());
    }
    state.counters["nodes"] = columns * rows;
}
BENCHMARK(BM_TextNodesFirstLayout)->Unit(benchmark::kMillisecond);

void BM_PlainTextsFirstLayout(benchmark::State& state)
{
    TextPage page;
    {
        pui::ViewHost warm(plainView(page), screen);
    }
    for (auto _ : state) {
        pui::ViewHost host(plainView(page), screen);
        benchmark::DoNotOptimize(host.needsUpdate());
    }
}
BENCHMARK(BM_PlainTextsFirstLayout)->Unit(benchmark::kMillisecond);

// One node announces a change; the host brings itself up to date.
void reevaluate(benchmark::State& state, pui::ViewHost& host, const ViewData& node)
{
    for (auto _ : state) {
        node.sendObjectWillChange();
        host.update();
    }
}

void BM_TextNodeReevaluation(benchmark::State& state)
{
    TextPage page;
    pui::ViewHost host(page.view(), screen, page.environment());
    reevaluate(state, host, *page.root->child(columns * rows / 2));
}
BENCHMARK(BM_TextNodeReevaluation)->Unit(benchmark::kMicrosecond);

void BM_PlainTextReevaluation(benchmark::State& state)
{
    TextPage page;
    pui::ViewHost host(plainView(page), screen);
    reevaluate(state, host, *page.root->child(columns * rows / 2));
}
BENCHMARK(BM_PlainTextReevaluation)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_TextNodesFirstLayout", "BM_PlainTextsFirstLayout");
    reporter.compare("BM_TextNodeReevaluation", "BM_PlainTextReevaluation");
    return bench::runBenchmarks(argc, argv, reporter);
}
