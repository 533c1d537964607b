// Cost of a collection of 500 entries, each with its own copy of a template of about 20 nodes, in
// an eager column at 1920 x 1080: the first evaluation and layout of a new host (every copy made),
// and the evaluation again while nothing of the collection changed (every copy from the cache).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <memory>
#include <string>

#include "platform/ui/host/ViewHost.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::ui;
namespace pui = platform::ui;

namespace {

constexpr pui::Size screen{1920, 1080};
constexpr int entries = 500;

std::string box(int width, int height)
{
    return R"({"viewType": "vstack", "width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height)
        + R"(, "cornerRadius": 4, "views": [{"viewType": "spacer"}]})";
}

// A row of a title text, two boxes around a spacer and a divider: 7 nodes.
std::string row()
{
    return R"({"viewType": "hstack", "spacing": 4, "views": [{"viewType": "text", "content": "entry.collection.title"}, )"
        + box(20, 20) + R"(, {"viewType": "spacer"}, )" + box(20, 20) + R"(, {"viewType": "divider"}]})";
}

// The template: a column of three rows (21 nodes with the column itself).
std::string pageJson()
{
    const std::string templateJson = R"({"viewType": "vstack", "name": "Template", "spacing": 2, "views": [)" + row()
        + ", " + row() + ", " + row() + "]}";
    return R"({"viewType": "collectionView", "content": "entries", "collectionViewConfiguration": {"spacing": 4,
        "isLazy": false, "layout": "vertical", "useUniqueTemplates": true}, "views": [)"
        + templateJson + R"(, {"viewType": "vstack", "name": "Empty View"}]})";
}

struct PageSetup {
    PageSetup()
    {
        testsupport::FixedContent content;
        for (int i = 0; i < entries; ++i)
            content.collections["entries"].push_back("entry" + std::to_string(i));
        provider = testsupport::FixedContentProvider::make(std::move(content));
    }

    pui::EnvironmentValues environment() const { return pui::EnvironmentValues().with<CompositeSettingsKey>(settings); }

    std::shared_ptr<ViewData> root = ViewData::decodeTree(pageJson()).value();
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
};

// The copies are stored on later turns of the main queue.
void runMainQueue()
{
    while (g_main_context_iteration(nullptr, false)) { }
}

void BM_CollectionFirstRender(benchmark::State& state)
{
    PageSetup page;
    for (auto _ : state) {
        auto host
            = std::make_unique<pui::ViewHost>(compositeView(page.root, page.provider), screen, page.environment());
        host->update();
        state.PauseTiming();
        host.reset();
        runMainQueue();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_CollectionFirstRender)->Unit(benchmark::kMillisecond);

// The page's store announces a change: the collection and its entries are evaluated again, and
// every entry finds its copy in the cache.
void BM_CollectionCachedRender(benchmark::State& state)
{
    PageSetup page;
    pui::ViewHost host(compositeView(page.root, page.provider), screen, page.environment());
    host.update();
    runMainQueue();
    for (auto _ : state) {
        page.settings->sendObjectWillChange();
        host.update();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_CollectionCachedRender)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
