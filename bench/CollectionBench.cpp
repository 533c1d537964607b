// Cost of a collection of 500 entries, each with its own copy of a template of about 20 nodes, in
// an eager column at 1920 x 1080: the first evaluation and layout of a new host (every copy made),
// and the evaluation again while nothing of the collection changed (every copy from the cache).
// Peer: the same 500 entries written by hand with GTK 4's widgets in a window of the same size
// (GtkBox rows of a GtkLabel, two 20 x 20 boxes around an expanding gap and a GtkSeparator, in a
// column in a scrolled window), the widgets made and laid out for a frame; and, for the cached
// evaluation, every entry's text set again and the column laid out again (GtkPeer.h). Each pair runs
// in turns (interleaved repetitions) and the ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/GtkPeer.h"
#include "bench/PeerRatio.h"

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

// ---- the same entries with GTK's widgets

benchsupport::GtkLayoutWindow& gtkWindow()
{
    static benchsupport::GtkLayoutWindow window(static_cast<int>(screen.width), static_cast<int>(screen.height),
        ".box { border-radius: 4px; }");
    return window;
}

GtkWidget* gtkBox(int width, int height)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(box, width, height);
    gtk_widget_add_css_class(box, "box");
    return box;
}

struct GtkCollection {
    GtkWidget* scroller = nullptr;
    GtkWidget* column = nullptr;
    std::vector<GtkWidget*> titles;
};

// The entries as the template describes them: three rows of a title, a box, a gap, a box and a
// divider. The titles' binding has no text in the content, as in the page.
GtkCollection gtkCollection()
{
    GtkCollection made;
    made.column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    for (int i = 0; i < entries; ++i) {
        GtkWidget* entry = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        for (int r = 0; r < 3; ++r) {
            GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
            GtkWidget* title = gtk_label_new("");
            made.titles.push_back(title);
            gtk_box_append(GTK_BOX(row), title);
            gtk_box_append(GTK_BOX(row), gtkBox(20, 20));
            GtkWidget* gap = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
            gtk_widget_set_hexpand(gap, TRUE);
            gtk_box_append(GTK_BOX(row), gap);
            gtk_box_append(GTK_BOX(row), gtkBox(20, 20));
            gtk_box_append(GTK_BOX(row), gtk_separator_new(GTK_ORIENTATION_VERTICAL));
            gtk_box_append(GTK_BOX(entry), row);
        }
        gtk_box_append(GTK_BOX(made.column), entry);
    }
    made.scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(made.scroller), GTK_POLICY_NEVER, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(made.scroller), made.column);
    return made;
}

void BM_CollectionFirstRenderGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    int height = 0;
    for (auto _ : state) {
        window.clear();
        GtkCollection collection;
        state.SetIterationTime(window.timeLayout([&] {
            collection = gtkCollection();
            gtk_window_set_child(GTK_WINDOW(window.window()), collection.scroller);
        }));
        height = gtk_widget_get_height(collection.column);
    }
    window.clear();
    // All of the column is laid out, as in the program.
    state.counters["columnHeight"] = height;
    state.counters["entries"] = entries;
}
BENCHMARK(BM_CollectionFirstRenderGtk)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CollectionCachedRenderGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    const GtkCollection collection = gtkCollection();
    window.timeLayout([&] { gtk_window_set_child(GTK_WINDOW(window.window()), collection.scroller); });
    for (auto _ : state) {
        state.SetIterationTime(window.timeLayout([&] {
            for (GtkWidget* title : collection.titles)
                gtk_label_set_text(GTK_LABEL(title), "");
            gtk_widget_queue_resize(collection.column);
        }));
    }
    window.clear();
    state.counters["entries"] = entries;
}
BENCHMARK(BM_CollectionCachedRenderGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_CollectionFirstRender", "BM_CollectionFirstRenderGtk");
    reporter.compare("BM_CollectionCachedRender", "BM_CollectionCachedRenderGtk");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
