// Cost of the UI runtime on a synthetic page of about 2,000 views at 1920 x 1080:
// evaluation and layout, painting, and the update after one text changes; a
// scroll view with a lazy stack of 10,000 of the same cards, whose first layout
// and scroll steps should cost what is on screen (reported as a ratio to the
// 200-card page); and 60 frames of 200 cards moving over the screen, each frame
// evaluated, laid out and rastered (goal: under 16 ms a frame).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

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

void BM_UiRaster(benchmark::State& state)
{
    Price price;
    ViewHost host(makeView<Page>(&price), screen);
    waitForPictures(host);
    DisplayList list = host.displayList();
    state.counters["commands"] = static_cast<double>(list.items().size());
    Bitmap frame(static_cast<int>(screen.width), static_cast<int>(screen.height));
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

} // namespace

BENCHMARK_MAIN();
