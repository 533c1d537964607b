// Cost of the UI runtime on a synthetic page of about 2,000 views at 1920 x 1080:
// evaluation and layout, painting, and the update after one text changes; a
// scroll view with a lazy stack of 10,000 of the same cards, whose first layout
// and scroll steps should cost what is on screen (reported as a ratio to the
// 200-card page); and 60 frames of 200 cards moving over the screen, each frame
// evaluated, laid out and rastered (goal: under 16 ms a frame).
// Peers: the same page and the same long list written by hand with GTK 4's widgets in a window of
// the same size (a GtkGrid of ten equal columns of cards, each a GtkBox of a GtkPicture of the same
// picture, GtkLabels in the same sizes and weights, an expanding gap, a GtkSeparator and the price
// on a capsule, styled by a style sheet; the long list a GtkListView of 10,000 of them made as they
// come into view), made and laid out for a frame; one price label's text changed; the page painted
// whole into a new image by the toolkit's cairo renderer; the list scrolled by the same step (GtkPeer.h). Each pair
// runs in turns (interleaved repetitions) and the ratios are printed after the table; the animated
// cards have no peer.
#include <benchmark/benchmark.h>

#include <glib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/GtkPeer.h"
#include "bench/PeerRatio.h"
#include "platform/time/Clock.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/TextLayout.h"
#include "platform/ui/render/Painter.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"

using namespace platform::ui;

namespace {

constexpr Size screen{1920, 1080};
constexpr int cardCount = 200;
constexpr int lazyCardCount = 10000;

// A price that can change, with listeners (an observable property in the real program).
struct Price {
    std::string text = "$9";
    std::map<int, std::function<void()>> listeners;
    int next = 0;

    ChangeHook changes()
    {
        return [this](std::function<void()> invalidate) {
            int id = next++;
            listeners[id] = std::move(invalidate);
            return Subscription([this, id] { listeners.erase(id); });
        };
    }
    void set(std::string value)
    {
        text = std::move(value);
        auto copy = listeners;
        for (auto& [id, l] : copy) {
            l();
        }
    }
};

const std::vector<std::uint8_t>& thumbnail()
{
    static const std::vector<std::uint8_t> png = [] {
        DisplayList list;
        Path p;
        p.addRect({0, 0, 48, 48});
        list.add(
            DisplayList::Fill{p, LinearGradient{Gradient::evenly({Color::orange(), Color::purple()})}, {0, 0, 48, 48}});
        return Painter::paint(list, {48, 48}).pngData();
    }();
    return png;
}

// One card: about ten views (picture, three texts, badge, symbol, divider, spacer, background, stacks).
struct Card : Component {
    int index;
    Price* price;
    Card(int i, Price* p)
        : index(i)
        , price(p)
    {
    }
    View body(BodyContext& context) const override
    {
        std::string priceText = std::string("$") + std::to_string(10 + index % 90);
        if (price) {
            context.dependOn(price->changes());
            priceText = price->text;
        }
        return HStack(VerticalAlignment::center, 6,
            {
                Image::data(thumbnail(), "thumb")
                    .resizable()
                    .frame(32, 32)
                    .clipShape(Shape::roundedRectangle(6, RoundedCornerStyle::continuous)),
                VStack(HorizontalAlignment::leading, 2,
                    {
                        Text(std::string("No. ") + std::to_string(index)).font(Font::subheadline().bold()).lineLimit(1),
                        Text(std::string("Size ") + std::to_string(index % 7)).font(Font::caption2()).lineLimit(1),
                    }),
                Spacer(0),
                Divider(),
                Text(priceText)
                    .font(Font::caption())
                    .foregroundColor(Color::white())
                    .padding(EdgeInsets{2, 6, 2, 6})
                    .background(View(Shape::capsule()).foregroundColor(Color::blue())),
            })
            .padding(4)
            .frame(FrameBounds{.maxWidth = infinity})
            .background(ShapeView(Shape::roundedRectangle(10, RoundedCornerStyle::continuous)).fill(Color::gray(0.95)))
            .id(index);
    }
};

struct Page : Component {
    Price* price;
    explicit Page(Price* p)
        : price(p)
    {
    }
    View body(BodyContext&) const override
    {
        std::vector<int> cards(cardCount);
        for (int i = 0; i < cardCount; ++i) {
            cards[static_cast<std::size_t>(i)] = i;
        }
        std::vector<GridItem> columns(10, GridItem::flexible());
        Price* p = price;
        return VStack(HorizontalAlignment::leading, 12,
            {
                Text("Today's offers").font(Font::largeTitle().bold()),
                LazyVGrid(columns,
                    {ForEach(
                        cards, [](int i) { return i; },
                        [p](int i) { return makeView<Card>(i, i == 0 ? p : nullptr); })},
                    HorizontalAlignment::center, 8),
                Spacer(),
            })
            .padding(16);
    }
};

// A long list: every card in a lazy stack inside a scroll view.
struct LongList : Component {
    View body(BodyContext&) const override
    {
        std::vector<int> cards(lazyCardCount);
        for (int i = 0; i < lazyCardCount; ++i) {
            cards[static_cast<std::size_t>(i)] = i;
        }
        return ScrollView(LazyVStack(HorizontalAlignment::leading, 8, {},
                              {ForEach(
                                  cards, [](int i) { return i; }, [](int i) { return makeView<Card>(i, nullptr); })}))
            .padding(16)
            .id("list");
    }
};

// Pictures are decoded off the main queue: let the thumbnail arrive before timing.
void waitForPictures(ViewHost& host)
{
    while (ImageLoader::pendingCount() > 0 || host.needsUpdate()) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

template <typename F> double meanSeconds(int runs, F&& f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        f();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// The first layout of the 200-card page, the peer the long list is measured against.
double pageFirstLayoutSeconds()
{
    Price price;
    return meanSeconds(20, [&] {
        ViewHost host(makeView<Page>(&price), screen);
        benchmark::DoNotOptimize(host.frame(199));
    });
}

std::size_t countViews(const std::string& description)
{
    std::size_t lines = 0;
    for (char c : description) {
        lines += c == '\n';
    }
    return lines;
}

void BM_UiEvaluateAndLayout(benchmark::State& state)
{
    Price price;
    ViewHost host(makeView<Page>(&price), screen);
    waitForPictures(host);
    state.counters["nodes"] = static_cast<double>(countViews(host.description()));
    // Every card is on screen: the raster measures all of them.
    state.counters["lastCardBottom"] = host.frame(cardCount - 1)->maxY();
    state.counters["cardHeight"] = host.frame(0)->height();
    state.counters["firstCardTop"] = host.frame(0)->minY();
    state.counters["rowPitch"] = host.frame(10)->minY() - host.frame(0)->minY();
    double tallest = 0;
    for (int i = 0; i < cardCount; ++i) {
        tallest = std::max(tallest, host.frame(i)->height());
    }
    state.counters["tallestCard"] = tallest;
    state.counters["cardWidth"] = host.frame(0)->width();
    for (auto _ : state) {
        // A new page value: every body runs again and the whole tree is laid out.
        host.setRoot(makeView<Page>(&price));
        benchmark::DoNotOptimize(host.frame(199));
    }
}
BENCHMARK(BM_UiEvaluateAndLayout)->Unit(benchmark::kMillisecond);

void BM_UiEvaluateAndLayoutFresh(benchmark::State& state)
{
    Price price;
    {
        ViewHost first(makeView<Page>(&price), screen);
        waitForPictures(first);
    }
    for (auto _ : state) {
        // A new host: every element is created (text shapes stay cached).
        ViewHost host(makeView<Page>(&price), screen);
        benchmark::DoNotOptimize(host.frame(199));
    }
}
BENCHMARK(BM_UiEvaluateAndLayoutFresh)->Unit(benchmark::kMillisecond);

void BM_UiEvaluateAndLayoutColdText(benchmark::State& state)
{
    Price price;
    {
        ViewHost first(makeView<Page>(&price), screen);
        waitForPictures(first);
    }
    for (auto _ : state) {
        // First display: no text shaped yet.
        TextLayout::clearCache();
        ViewHost host(makeView<Page>(&price), screen);
        benchmark::DoNotOptimize(host.frame(199));
    }
}
BENCHMARK(BM_UiEvaluateAndLayoutColdText)->Unit(benchmark::kMillisecond);

void BM_UiDisplayList(benchmark::State& state)
{
    Price price;
    ViewHost host(makeView<Page>(&price), screen);
    waitForPictures(host);
    for (auto _ : state) {
        DisplayList list = host.displayList();
        benchmark::DoNotOptimize(list.items().size());
    }
}
BENCHMARK(BM_UiDisplayList)->Unit(benchmark::kMillisecond);

// To compare the pictures by eye: VITRANE_UI_BENCH_PICTURES names a folder for them.
const char* picturesFolder()
{
    return std::getenv("VITRANE_UI_BENCH_PICTURES");
}

void BM_UiRaster(benchmark::State& state)
{
    Price price;
    ViewHost host(makeView<Page>(&price), screen);
    waitForPictures(host);
    DisplayList list = host.displayList();
    state.counters["commands"] = static_cast<double>(list.items().size());
    Bitmap frame(static_cast<int>(screen.width), static_cast<int>(screen.height));
    if (const char* folder = picturesFolder())
        Painter::paint(list, screen, 1, Color::white()).writePng(std::string(folder) + "/page.png");
    for (auto _ : state) {
        // Into the same back buffer every frame, as a window repaints.
        Painter::paint(list, frame, 1, Color::white());
        benchmark::DoNotOptimize(frame.width());
    }
}
BENCHMARK(BM_UiRaster)->Unit(benchmark::kMillisecond);

void BM_UiRasterNewBitmap(benchmark::State& state)
{
    Price price;
    ViewHost host(makeView<Page>(&price), screen);
    waitForPictures(host);
    DisplayList list = host.displayList();
    for (auto _ : state) {
        Bitmap bitmap = Painter::paint(list, screen, 1, Color::white());
        benchmark::DoNotOptimize(bitmap.width());
    }
}
BENCHMARK(BM_UiRasterNewBitmap)->Unit(benchmark::kMillisecond);

void BM_UiOneTextChange(benchmark::State& state)
{
    Price price;
    ViewHost host(makeView<Page>(&price), screen);
    waitForPictures(host);
    int n = 0;
    for (auto _ : state) {
        // A price never seen before: its text is shaped anew, its card evaluated, the page laid out again.
        std::string text = "$";
        text += std::to_string(100 + n++);
        price.set(std::move(text));
        host.update();
        benchmark::DoNotOptimize(host.frame(0));
    }
    state.counters["evaluations"] = static_cast<double>(host.evaluationCount());
}
BENCHMARK(BM_UiOneTextChange)->Unit(benchmark::kMicrosecond);

void BM_UiLazyListFirstLayout(benchmark::State& state)
{
    {
        ViewHost first(makeView<LongList>(), screen);
        waitForPictures(first);
    }
    std::size_t built = 0;
    for (auto _ : state) {
        // A new host: the 10,000 card values are made, a screenful of them is built and laid out.
        ViewHost host(makeView<LongList>(), screen);
        benchmark::DoNotOptimize(host.frame(0));
        built = host.evaluationCount();
    }
    state.counters["cardsBuilt"] = static_cast<double>(built - 1);
    double list = meanSeconds(20, [] {
        ViewHost host(makeView<LongList>(), screen);
        benchmark::DoNotOptimize(host.frame(0));
    });
    state.counters["vsPage200"] = list / pageFirstLayoutSeconds();
}
BENCHMARK(BM_UiLazyListFirstLayout)->Unit(benchmark::kMillisecond);

void BM_UiLazyListScrollStep(benchmark::State& state)
{
    ViewHost host(makeView<LongList>(), screen);
    waitForPictures(host);
    host.setContentOffset("list", {0, 200000});
    host.update();
    // A wheel step of about two cards, down and back up: cards come into view and leave it.
    double step = 100;
    auto scrollStep = [&] {
        host.scroll({960, 540}, 0, step);
        host.update();
        step = -step;
    };
    for (auto _ : state) {
        scrollStep();
        benchmark::DoNotOptimize(host.frame(0));
    }
    state.counters["vsPage200"] = meanSeconds(200, scrollStep) / pageFirstLayoutSeconds();
}
BENCHMARK(BM_UiLazyListScrollStep)->Unit(benchmark::kMicrosecond);

// A card whose content does not change: a re-evaluated page keeps it as it is.
struct MovingCard : Card {
    using Card::Card;
    bool isEqual(const Component& other) const override
    {
        const auto* card = dynamic_cast<const MovingCard*>(&other);
        return card && card->index == index && card->price == price;
    }
};

// Which frame of the animation is shown: the model the moving page observes.
struct Frame {
    int index = 0;
    std::function<void()> listener;
    ChangeHook changes()
    {
        return [this](std::function<void()> invalidate) {
            listener = std::move(invalidate);
            return Subscription([this] { listener = nullptr; });
        };
    }
    void next()
    {
        ++index;
        if (listener) {
            listener();
        }
    }
};

constexpr int animationFrames = 60;

// Wall time of each frame: the mean and the slowest, in milliseconds.
struct FrameTimer {
    double total = 0;
    double slowest = 0;
    int frames = 0;
    template <typename F> void time(F&& work)
    {
        auto start = std::chrono::steady_clock::now();
        work();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        slowest = std::max(slowest, ms);
        ++frames;
    }
    void report(benchmark::State& state) const
    {
        state.counters["msPerFrame"] = frames ? total / frames : 0;
        state.counters["slowestFrameMs"] = slowest;
    }
};

// The moving page in a host at screen size, its thumbnail decoded, and the back buffer it is
// rastered into, as a window repaints.
struct MovingScreen {
    Frame frame;
    ViewHost host;
    Bitmap pixels{static_cast<int>(screen.width), static_cast<int>(screen.height)};
    FrameTimer timer;

    MovingScreen();
    void paint() { Painter::paint(host.displayList(), pixels, 1, Color::white()); }
};

Point cardPlace(int card, double time)
{
    // Each card on its own ellipse over the screen, a full turn in the 60 frames.
    double phase = card * 0.731 + time * 2 * 3.14159265358979323846;
    return {860 + 760 * std::cos(phase), 500 + 450 * std::sin(phase * (1 + card % 3) / 2)};
}

// 200 cards, each placed by an offset that follows the frame.
struct MovingPage : Component {
    Frame* frame;
    explicit MovingPage(Frame* f)
        : frame(f)
    {
    }
    View body(BodyContext& context) const override
    {
        context.dependOn(frame->changes());
        double time = static_cast<double>(frame->index) / animationFrames;
        std::vector<int> cards(cardCount);
        for (int i = 0; i < cardCount; ++i) {
            cards[static_cast<std::size_t>(i)] = i;
        }
        return ZStack(Alignment::topLeading(),
            {ForEach(
                cards, [](int i) { return i; },
                [time](int i) {
                    Point at = cardPlace(i, time);
                    return makeView<MovingCard>(i, nullptr).frame(180, 56).offset(at.x, at.y);
                })})
            .frame(screen.width, screen.height, Alignment::topLeading());
    }
};

MovingScreen::MovingScreen()
    : host(makeView<MovingPage>(&frame), screen)
{
    waitForPictures(host);
}

void BM_UiAnimatedCards(benchmark::State& state)
{
    MovingScreen s;
    for (auto _ : state) {
        // 60 frames: the page is evaluated (the cards kept), laid out and rastered each time.
        for (int i = 0; i < animationFrames; ++i) {
            s.timer.time([&] {
                s.frame.next();
                s.host.update();
                s.paint();
            });
        }
    }
    s.timer.report(state);
    state.counters["cards"] = cardCount;
}
BENCHMARK(BM_UiAnimatedCards)->Unit(benchmark::kMillisecond);

void BM_UiAnimatedCardsInterpolated(benchmark::State& state)
{
    // One animated change moves every card; the runtime draws the 60 frames in between.
    static platform::ManualClock& clock = *new platform::ManualClock();
    platform::ScopedClock scoped(clock);
    MovingScreen s;
    for (auto _ : state) {
        s.timer.time([&] {
            withAnimation(Animation::linear(1), [&] { s.frame.next(); });
            s.host.update();
        });
        for (int i = 0; i < animationFrames; ++i) {
            clock.advance(std::chrono::microseconds(1'000'000 / animationFrames));
            s.timer.time([&] {
                g_main_context_iteration(nullptr, FALSE);
                s.paint();
            });
        }
    }
    s.timer.report(state);
}
BENCHMARK(BM_UiAnimatedCardsInterpolated)->Unit(benchmark::kMillisecond);

// ---- the same page and list with GTK's widgets

benchsupport::GtkLayoutWindow& gtkWindow()
{
    static benchsupport::GtkLayoutWindow window(static_cast<int>(screen.width), static_cast<int>(screen.height),
        "window { background: white; } label { color: black; } .card { padding: 4px; border-radius: 10px; background: #F2F2F2; }"
        " .number { font-size: 15px; font-weight: bold; } .size { font-size: 11px; }"
        " .price { font-size: 12px; color: white; background: #007AFF; padding: 2px 6px; border-radius: 999px; }"
        " .title { font-size: 34px; font-weight: bold; } .thumb { border-radius: 6px; }");
    return window;
}

// The thumbnail's PNG decoded once, shared by every card, as the program's image cache does.
GdkTexture* gtkThumbnail()
{
    static GdkTexture* texture = [] {
        GBytes* bytes = g_bytes_new(thumbnail().data(), thumbnail().size());
        GdkTexture* made = gdk_texture_new_from_bytes(bytes, nullptr);
        g_bytes_unref(bytes);
        return made;
    }();
    return texture;
}

GtkWidget* gtkLabel(const std::string& text, const char* styleClass)
{
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_widget_add_css_class(label, styleClass);
    gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    return label;
}

struct GtkCard {
    GtkWidget* card = nullptr;
    GtkWidget* number = nullptr;
    GtkWidget* size = nullptr;
    GtkWidget* price = nullptr;
};

GtkCard gtkCard()
{
    GtkCard made;
    made.card = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_add_css_class(made.card, "card");
    gtk_widget_set_hexpand(made.card, TRUE);
    GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(gtkThumbnail()));
    gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_FILL);
    gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
    gtk_widget_set_size_request(picture, 32, 32);
    gtk_widget_set_valign(picture, GTK_ALIGN_CENTER);
    gtk_widget_add_css_class(picture, "thumb");
    gtk_widget_set_overflow(picture, GTK_OVERFLOW_HIDDEN);
    gtk_box_append(GTK_BOX(made.card), picture);
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_valign(texts, GTK_ALIGN_CENTER);
    made.number = gtkLabel("", "number");
    made.size = gtkLabel("", "size");
    gtk_box_append(GTK_BOX(texts), made.number);
    gtk_box_append(GTK_BOX(texts), made.size);
    gtk_box_append(GTK_BOX(made.card), texts);
    GtkWidget* gap = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_hexpand(gap, TRUE);
    gtk_box_append(GTK_BOX(made.card), gap);
    gtk_box_append(GTK_BOX(made.card), gtk_separator_new(GTK_ORIENTATION_VERTICAL));
    made.price = gtkLabel("", "price");
    gtk_widget_set_valign(made.price, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(made.card), made.price);
    return made;
}

// "<prefix><number>" (appended: GCC 12 warns falsely about a short literal plus a string).
std::string numbered(const char* prefix, int number)
{
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

void fillCard(const GtkCard& card, int index)
{
    gtk_label_set_text(GTK_LABEL(card.number), numbered("No. ", index).c_str());
    gtk_label_set_text(GTK_LABEL(card.size), numbered("Size ", index % 7).c_str());
    gtk_label_set_text(GTK_LABEL(card.price), numbered("$", 10 + index % 90).c_str());
}

struct GtkPage {
    GtkWidget* root = nullptr;
    GtkWidget* firstPrice = nullptr;
    GtkWidget* lastCard = nullptr;
};

GtkPage gtkPage()
{
    GtkPage page;
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    for (auto* set : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
             gtk_widget_set_margin_end})
        set(column, 16);
    gtk_box_append(GTK_BOX(column), gtkLabel("Today's offers", "title"));
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_homogeneous(GTK_GRID(grid), TRUE);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    for (int i = 0; i < cardCount; ++i) {
        const GtkCard card = gtkCard();
        fillCard(card, i);
        gtk_grid_attach(GTK_GRID(grid), card.card, i % 10, i / 10, 1, 1);
        if (i == 0) {
            // The first card shows the changing price, as on the program's page.
            gtk_label_set_text(GTK_LABEL(card.price), "$9");
            page.firstPrice = card.price;
        }
        page.lastCard = card.card;
    }
    gtk_box_append(GTK_BOX(column), grid);
    GtkWidget* gap = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_vexpand(gap, TRUE);
    gtk_box_append(GTK_BOX(column), gap);
    page.root = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(page.root), GTK_POLICY_NEVER, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(page.root), column);
    return page;
}

void BM_UiEvaluateAndLayoutFreshGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    double lastCardBottom = 0;
    for (auto _ : state) {
        window.clear();
        GtkPage page;
        state.SetIterationTime(window.timeLayout([&] {
            page = gtkPage();
            gtk_window_set_child(GTK_WINDOW(window.window()), page.root);
        }));
        graphene_rect_t bounds;
        if (gtk_widget_compute_bounds(page.lastCard, window.window(), &bounds))
            lastCardBottom = bounds.origin.y + bounds.size.height;
    }
    window.clear();
    // Every card on screen, as in the program's page.
    state.counters["lastCardBottom"] = lastCardBottom;
}
BENCHMARK(BM_UiEvaluateAndLayoutFreshGtk)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_UiOneTextChangeGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    const GtkPage page = gtkPage();
    window.timeLayout([&] { gtk_window_set_child(GTK_WINDOW(window.window()), page.root); });
    int n = 0;
    for (auto _ : state) {
        const std::string text = numbered("$", 100 + n++);
        state.SetIterationTime(
            window.timeLayout([&] { gtk_label_set_text(GTK_LABEL(page.firstPrice), text.c_str()); }));
    }
    window.clear();
}
BENCHMARK(BM_UiOneTextChangeGtk)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

// The window's widgets snapshot (their render nodes kept from the last frame, as the toolkit keeps
// them) and rendered whole into a new image by the window's cairo renderer.
void BM_UiRasterGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    const GtkPage page = gtkPage();
    window.timeLayout([&] { gtk_window_set_child(GTK_WINDOW(window.window()), page.root); });
    GdkPaintable* paintable = gtk_widget_paintable_new(window.window());
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window.window()));
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height));
    for (auto _ : state) {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, screen.width, screen.height);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
        benchmark::DoNotOptimize(gdk_texture_get_width(texture));
        g_object_unref(texture);
        gsk_render_node_unref(node);
    }
    state.counters["renderer"] = GSK_IS_CAIRO_RENDERER(renderer);
    if (const char* folder = picturesFolder()) {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, screen.width, screen.height);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
        gdk_texture_save_to_png(texture, (std::string(folder) + "/gtk.png").c_str());
        g_object_unref(texture);
        gsk_render_node_unref(node);
    }
    g_object_unref(paintable);
    window.clear();
}
BENCHMARK(BM_UiRasterGtk)->Unit(benchmark::kMillisecond);

// The long list: a list view over the 10,000 card numbers, a card made for each row it shows.
GtkWidget* gtkLongList()
{
    GtkStringList* numbers = gtk_string_list_new(nullptr);
    for (int i = 0; i < lazyCardCount; ++i)
        gtk_string_list_append(numbers, std::to_string(i).c_str());
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    g_signal_connect(factory, "setup", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
        const GtkCard card = gtkCard();
        g_object_set_data(G_OBJECT(card.card), "card", new GtkCard(card));
        g_object_weak_ref(G_OBJECT(card.card), +[](gpointer made, GObject*) { delete static_cast<GtkCard*>(made); },
            g_object_get_data(G_OBJECT(card.card), "card"));
        gtk_list_item_set_child(item, card.card);
    }), nullptr);
    g_signal_connect(factory, "bind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
        const auto* card = static_cast<GtkCard*>(g_object_get_data(G_OBJECT(gtk_list_item_get_child(item)), "card"));
        fillCard(*card, std::atoi(gtk_string_object_get_string(GTK_STRING_OBJECT(gtk_list_item_get_item(item)))));
    }), nullptr);
    GtkWidget* list = gtk_list_view_new(GTK_SELECTION_MODEL(gtk_no_selection_new(G_LIST_MODEL(numbers))), factory);
    for (auto* set : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
             gtk_widget_set_margin_end})
        set(list, 16);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), list);
    return scroller;
}

void BM_UiLazyListFirstLayoutGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    for (auto _ : state) {
        window.clear();
        state.SetIterationTime(
            window.timeLayout([&] { gtk_window_set_child(GTK_WINDOW(window.window()), gtkLongList()); }));
    }
    window.clear();
}
BENCHMARK(BM_UiLazyListFirstLayoutGtk)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_UiLazyListScrollStepGtk(benchmark::State& state)
{
    auto& window = gtkWindow();
    GtkWidget* scroller = gtkLongList();
    window.timeLayout([&] { gtk_window_set_child(GTK_WINDOW(window.window()), scroller); });
    GtkAdjustment* position = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
    window.timeLayout([&] { gtk_adjustment_set_value(position, 200000); });
    double step = 100;
    for (auto _ : state) {
        state.SetIterationTime(
            window.timeLayout([&] { gtk_adjustment_set_value(position, gtk_adjustment_get_value(position) + step); }));
        step = -step;
    }
    state.counters["offset"] = gtk_adjustment_get_value(position);
    window.clear();
}
BENCHMARK(BM_UiLazyListScrollStepGtk)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_UiEvaluateAndLayoutFresh", "BM_UiEvaluateAndLayoutFreshGtk");
    reporter.compare("BM_UiEvaluateAndLayout", "BM_UiEvaluateAndLayoutFreshGtk");
    reporter.compare("BM_UiOneTextChange", "BM_UiOneTextChangeGtk");
    reporter.compare("BM_UiRaster", "BM_UiRasterGtk");
    reporter.compare("BM_UiRasterNewBitmap", "BM_UiRasterGtk");
    reporter.compare("BM_UiLazyListFirstLayout", "BM_UiLazyListFirstLayoutGtk");
    reporter.compare("BM_UiLazyListScrollStep", "BM_UiLazyListScrollStepGtk");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
