// Cost of a page of view nodes through the view factory at 1920 x 1080: about 2,000 nodes of
// nested stacks (rounded backgrounds, spacers, dividers, some variations), shown through the
// page root. First evaluation and layout of a new host (goal: under 25 ms), and the update after
// one node changes (goal: under 2 ms).
// Peer: the same page written by hand with GTK 4's widgets in a window of the same size (GtkBox
// stacks coloured and rounded by a style sheet, fixed sizes as size requests, expanding boxes for
// the spacers, GtkSeparator for the dividers, the variation's colour on every third card, the page
// in a scrolled window), the widgets made and laid out for a frame; the swatch's width changed by
// its size request, its colour by a style class (GtkPeer.h). Each pair runs in turns (interleaved
// repetitions) and the ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/GtkPeer.h"
#include "bench/PeerRatio.h"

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

// ---- the same page with GTK's widgets

benchsupport::GtkLayoutWindow& gtkWindow()
{
    static benchsupport::GtkLayoutWindow window(static_cast<int>(screen.width), static_cast<int>(screen.height),
        ".box { border-radius: 4px; } .card { border-radius: 12px; background: #F2F2F7; }"
        " .card.varied { background: #E5E5EA; } .c0A84FF { background: #0A84FF; }"
        " .cFF9F0A { background: #FF9F0A; } .cFF375F { background: #FF375F; } .c30D158 { background: #30D158; }"
        " .c8E8E93 { background: #8E8E93; }");
    return window;
}

GtkWidget* gtkGap(GtkOrientation along, int minimum)
{
    GtkWidget* gap = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    if (along == GTK_ORIENTATION_HORIZONTAL) {
        gtk_widget_set_hexpand(gap, TRUE);
        gtk_widget_set_size_request(gap, minimum, -1);
    } else {
        gtk_widget_set_vexpand(gap, TRUE);
        gtk_widget_set_size_request(gap, -1, minimum);
    }
    return gap;
}

GtkWidget* gtkBox(int width, int height, const char* colourClass)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(box, width, height);
    gtk_widget_add_css_class(box, "box");
    gtk_widget_add_css_class(box, colourClass);
    gtk_box_append(GTK_BOX(box), gtkGap(GTK_ORIENTATION_VERTICAL, 0));
    return box;
}

struct GtkPage {
    GtkWidget* scroller = nullptr;
    GtkWidget* swatch = nullptr;
};

GtkPage gtkPage()
{
    GtkPage page;
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    for (int row = 0; row < rows; ++row) {
        GtkWidget* cards = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        for (int column = 0; column < cardsPerRow; ++column) {
            GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
            gtk_widget_add_css_class(card, "card");
            if ((row * cardsPerRow + column) % 3 == 0)
                gtk_widget_add_css_class(card, "varied");
            gtk_box_append(GTK_BOX(card), gtkBox(150, 20, "c0A84FF"));
            GtkWidget* swatches = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
            GtkWidget* first = gtkBox(40, 40, "cFF9F0A");
            gtk_box_append(GTK_BOX(swatches), first);
            gtk_box_append(GTK_BOX(swatches), gtkBox(40, 40, "c30D158"));
            gtk_box_append(GTK_BOX(swatches), gtkGap(GTK_ORIENTATION_HORIZONTAL, 8));
            gtk_box_append(GTK_BOX(card), swatches);
            gtk_box_append(GTK_BOX(card), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
            gtk_box_append(GTK_BOX(card), gtkBox(100, 12, "c8E8E93"));
            gtk_box_append(GTK_BOX(cards), card);
            if (row == rows / 2 && column == cardsPerRow / 2)
                page.swatch = first;
        }
        gtk_box_append(GTK_BOX(column), cards);
    }
    page.scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(page.scroller), GTK_POLICY_NEVER, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(page.scroller), column);
    return page;
}

void BM_ContainerPageFirstLayoutGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    for (auto _ : state) {
        window.clear();
        state.SetIterationTime(
            window.timeLayout([&] { gtk_window_set_child(GTK_WINDOW(window.window()), gtkPage().scroller); }));
    }
    window.clear();
}
BENCHMARK(BM_ContainerPageFirstLayoutGtk)->Unit(benchmark::kMillisecond)->UseManualTime();

template <typename Change> void timeGtkSwatchChange(benchmark::State& state, Change change)
{
    auto& window = gtkWindow();
    const GtkPage page = gtkPage();
    window.timeLayout([&] { gtk_window_set_child(GTK_WINDOW(window.window()), page.scroller); });
    bool even = true;
    for (auto _ : state) {
        even = !even;
        state.SetIterationTime(window.timeLayout([&] { change(page.swatch, even); }));
    }
    window.clear();
}

void BM_ContainerPageOneNodeChangedGtk(benchmark::State& state)
{
    timeGtkSwatchChange(
        state, [](GtkWidget* swatch, bool even) { gtk_widget_set_size_request(swatch, even ? 40 : 44, 40); });
}
BENCHMARK(BM_ContainerPageOneNodeChangedGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_ContainerPageOneNodeRecolouredGtk(benchmark::State& state)
{
    timeGtkSwatchChange(state, [](GtkWidget* swatch, bool even) {
        gtk_widget_remove_css_class(swatch, even ? "cFF375F" : "cFF9F0A");
        gtk_widget_add_css_class(swatch, even ? "cFF9F0A" : "cFF375F");
    });
}
BENCHMARK(BM_ContainerPageOneNodeRecolouredGtk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ContainerPageFirstEvaluationAndLayout", "BM_ContainerPageFirstLayoutGtk");
    reporter.compare("BM_ContainerPageOneNodeChanged", "BM_ContainerPageOneNodeChangedGtk");
    reporter.compare("BM_ContainerPageOneNodeRecoloured", "BM_ContainerPageOneNodeRecolouredGtk");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
