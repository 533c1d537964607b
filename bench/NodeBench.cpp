// What a view node costs: heap bytes per blank node and per typical text node (a dozen properties
// set), the peak heap of decoding a 50,000-node page (and its time beside Boost.JSON's parse of the
// same text), and reading a property that is set or left at its default beside reading a plain
// member of a record. A page shaped as packages write it (sparse keys) is decoded interleaved with
// Boost.JSON's parse of the same bytes (goal: at most 2 times). Heap bytes are counted by replacing the global operator
// new with one that adds up the sizes malloc really hands out.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>

#include "foundation/coding/Coding.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/node/ViewDataTypes.h"

namespace {

std::atomic<long long> liveBytes{0};
// Off while timing against a peer: the count's atomic steps would slow both sides' allocations.
std::atomic<bool> countingBytes{true};
std::atomic<long long> peakBytes{0};

void counted(void* pointer, long long sign)
{
    if (!countingBytes.load(std::memory_order_relaxed))
        return;
    const auto now = liveBytes.fetch_add(sign * static_cast<long long>(malloc_usable_size(pointer)))
        + sign * static_cast<long long>(malloc_usable_size(pointer));
    auto peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) { }
}

} // namespace

void* operator new(std::size_t size)
{
    void* pointer = std::malloc(size ? size : 1);
    if (!pointer)
        throw std::bad_alloc();
    counted(pointer, 1);
    return pointer;
}
void operator delete(void* pointer) noexcept
{
    if (pointer) {
        counted(pointer, -1);
        std::free(pointer);
    }
}
void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

namespace {

using namespace vitrane::ui;

constexpr double kilobyte = 1024;

std::shared_ptr<ViewData> typicalTextNode(int index)
{
    auto node = std::make_shared<ViewData>(ViewType::text);
    node->setContent("product.name." + std::to_string(index));
    node->setName("Headline " + std::to_string(index));
    node->setDisplayName("Headline");
    FontInfo font;
    font.setFontName("Title 2");
    font.fontWeight = "semibold";
    node->setFont(font);
    node->setTextColor(ColorInfo("labelColor", 0, 0, 0, 1, "", ColorSelection::system));
    PaddingInfo padding;
    padding.top = 8;
    padding.bottom = 8;
    node->setPadding(padding);
    node->setLineLimit(2);
    node->setMultiTextAlignment(TextAlignmentOption::center);
    node->setTokens({{"${price}", "product.price"}});
    node->setViewTags({"headline"});
    AccessibilityInfo accessibility;
    accessibility.accessibilityLabel = "Product name";
    node->setAccessibilityInfo(accessibility);
    node->setOpacity(0.9);
    return node;
}

// Heap bytes per node of what make() builds, over many nodes.
template <typename Make> double bytesPerNode(Make make, int count)
{
    std::vector<std::shared_ptr<ViewData>> nodes;
    nodes.reserve(count);
    const auto before = liveBytes.load();
    for (int i = 0; i < count; ++i)
        nodes.push_back(make(i));
    return static_cast<double>(liveBytes.load() - before) / count;
}

void BM_BlankNodeBytes(benchmark::State& state)
{
    double bytes = 0;
    double withState = 0;
    for (auto _ : state) {
        bytes = bytesPerNode([](int) { return std::make_shared<ViewData>(); }, 10000);
        withState = bytesPerNode(
            [](int) {
                auto node = std::make_shared<ViewData>();
                node->property();
                return node;
            },
            10000);
    }
    state.counters["bytes"] = bytes;
    state.counters["bytesWithRuntimeState"] = withState;
    state.counters["ofGoal1KB"] = bytes / kilobyte;
}
BENCHMARK(BM_BlankNodeBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TypicalTextNodeBytes(benchmark::State& state)
{
    double bytes = 0;
    for (auto _ : state)
        bytes = bytesPerNode(typicalTextNode, 10000);
    state.counters["bytes"] = bytes;
    state.counters["ofGoal2KB"] = bytes / (2 * kilobyte);
}
BENCHMARK(BM_TypicalTextNodeBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

// A page of 50,001 nodes: a stack of 500 stacks of 99 leaves (text, image and spacer nodes); every
// ninth text carries a tap event and a variation (one more node each, not counted as a child).
std::string pageJSON()
{
    auto root = std::make_shared<ViewData>(ViewType::vstack);
    ViewDataList stacks;
    for (int s = 0; s < 500; ++s) {
        auto stack = std::make_shared<ViewData>(ViewType::vstack);
        stack->setSpacing(12);
        ViewDataList leaves;
        for (int l = 0; l < 99; ++l) {
            if (l % 9 == 0) {
                auto text = typicalTextNode(l);
                UserEvent event;
                event.setEventName("Tapped ${product}");
                text->setUserEvents({event});
                auto large = std::make_shared<ViewData>(ViewType::text);
                large->setLineLimit(4);
                text->setVariations({ViewDataVariation("large text", Condition::never(), large)});
                leaves.push_back(text);
            } else if (l % 3 == 0) {
                leaves.push_back(typicalTextNode(l));
            } else if (l % 3 == 1) {
                auto image = std::make_shared<ViewData>(ViewType::image);
                image->setContent("hero." + std::to_string(l));
                image->setResizable(true);
                image->setContentMode("fill");
                image->setWidth(320);
                image->setHeight(180);
                leaves.push_back(image);
            } else {
                leaves.push_back(std::make_shared<ViewData>(ViewType::spacer));
            }
        }
        stack->setViews(std::move(leaves));
        stacks.push_back(stack);
    }
    root->setViews(std::move(stacks));
    return foundation::coding::encode(root).value();
}

// Seconds to parse the text into Boost.JSON values in an arena, as the decoder parses it first.
double rawParseSeconds(const std::string& text)
{
    constexpr int rounds = 3;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        boost::json::monotonic_resource arena;
        auto value = boost::json::parse(text, &arena);
        benchmark::DoNotOptimize(value);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_DecodePage(benchmark::State& state)
{
    const auto text = pageJSON();
    const auto parseSeconds = rawParseSeconds(text);
    constexpr double nodes = 50001;
    double peak = 0;
    double retained = 0;
    double decodeSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto before = liveBytes.load();
        peakBytes = before;
        auto page = foundation::coding::decode<std::shared_ptr<ViewData>>(text);
        benchmark::DoNotOptimize(page);
        decodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = std::max(peak, static_cast<double>(peakBytes.load() - before));
        retained = static_cast<double>(liveBytes.load() - before);
    }
    state.counters["ofRawParse"] = decodeSeconds / static_cast<double>(state.iterations()) / parseSeconds;
    state.counters["rawParseMB/s"] = static_cast<double>(text.size()) / (kilobyte * kilobyte) / parseSeconds;
    state.counters["rawParseNodes/s"] = nodes / parseSeconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["nodes/s"] = benchmark::Counter(nodes * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peak / (kilobyte * kilobyte);
    state.counters["peakBytesPerNode"] = peak / nodes;
    state.counters["retainedBytesPerNode"] = retained / nodes;
    state.counters["textMB"] = static_cast<double>(text.size()) / (kilobyte * kilobyte);
}
BENCHMARK(BM_DecodePage)->Unit(benchmark::kMillisecond);

// ---- a page as packages are written: only the keys a node sets, sorted, indented by two spaces,
// every node with its identifier. 50,026 nodes: a stack of 25 sections of 40 cards, each card a
// padded, coloured, rounded stack of 49 leaves (texts with a font and a colour, images, spacers).

class SparseWriter {
public:
    std::string text;
    int nodes = 0;

    void open(char bracket)
    {
        text += bracket;
        ++depth_;
        first_ = true;
    }
    void close(char bracket)
    {
        --depth_;
        newline();
        text += bracket;
        first_ = false;
    }
    void key(const char* name)
    {
        if (!first_)
            text += ',';
        first_ = false;
        newline();
        text += '"';
        text += name;
        text += "\": ";
    }
    void element()
    {
        if (!first_)
            text += ',';
        first_ = false;
        newline();
    }
    void string(const char* name, const std::string& value)
    {
        key(name);
        text += '"' + value + '"';
    }
    void number(const char* name, double value)
    {
        key(name);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        text += buffer;
    }
    void boolean(const char* name, bool value)
    {
        key(name);
        text += value ? "true" : "false";
    }
    void identifier()
    {
        char buffer[40];
        const unsigned n = static_cast<unsigned>(nodes++);
        std::snprintf(buffer, sizeof buffer, "%08X-%04X-5%03X-A%03X-%012X", n * 2654435761u, n & 0xFFFF, n % 4096,
            (n * 7) % 4096, n * 40503u);
        string("identifier", buffer);
    }
    void color(const char* name, const char* hex)
    {
        key(name);
        open('{');
        string("colorSelection", "Hexadecimal");
        string("hexValue", hex);
        close('}');
    }

private:
    void newline()
    {
        text += '\n';
        text.append(static_cast<std::size_t>(depth_) * 2, ' ');
    }
    int depth_ = 0;
    bool first_ = true;
};

void sparseLeaf(SparseWriter& out, int card, int leaf)
{
    const auto tag = std::to_string(card) + "." + std::to_string(leaf);
    out.element();
    out.open('{');
    if (leaf % 3 == 0) {
        out.string("content", "cards.title." + tag);
        out.key("font");
        out.open('{');
        out.number("fontSize", 17 + leaf % 5);
        if (leaf % 2 == 0)
            out.string("fontWeight", "semibold");
        out.close('}');
        out.identifier();
        out.string("name", "Title " + tag);
        out.color("textColor", "2A2A2A");
        out.string("viewId", "title." + tag);
        out.string("viewType", "text");
    } else if (leaf % 3 == 1) {
        out.string("content", "cards.image." + tag);
        out.number("cornerRadius", 12);
        out.number("height", 180);
        out.identifier();
        out.string("name", "Image " + tag);
        out.string("viewType", "image");
        out.number("width", 320);
    } else {
        out.identifier();
        out.string("viewType", "spacer");
    }
    out.close('}');
}

std::pair<std::string, int> sparsePageJSON()
{
    SparseWriter out;
    out.open('{');
    out.color("color", "F4F1EA");
    out.identifier();
    out.string("name", "Cards");
    out.string("viewType", "vstack");
    out.key("views");
    out.open('[');
    for (int section = 0; section < 25; ++section) {
        out.element();
        out.open('{');
        out.string("horizontalAlignment", "leading");
        out.identifier();
        out.boolean("infiniteWidth", true);
        out.string("name", "Section " + std::to_string(section));
        out.number("spacing", 24);
        out.string("viewType", "vstack");
        out.key("views");
        out.open('[');
        for (int card = 0; card < 40; ++card) {
            out.element();
            out.open('{');
            out.color("color", "FFFFFF");
            out.number("cornerRadius", 18);
            out.identifier();
            out.string("name", "Card " + std::to_string(card));
            out.key("padding");
            out.open('{');
            out.number("allAroundPadding", 16);
            out.close('}');
            out.number("spacing", 12);
            out.string("viewType", "vstack");
            out.key("views");
            out.open('[');
            for (int leaf = 0; leaf < 49; ++leaf)
                sparseLeaf(out, section * 40 + card, leaf);
            out.close(']');
            out.close('}');
        }
        out.close(']');
        out.close('}');
    }
    out.close(']');
    out.close('}');
    return {std::move(out.text), out.nodes};
}

// Small blocks freed in bulk (a tree of values or nodes let go) are sorted and merged by glibc's
// allocator at its next request for a large block, whoever makes it: the decoder's parse arena
// paid for the peer's tree, and the arena parse for the decoder's. Each side now settles what it
// freed before its time ends, so it pays for its own and for nothing else.
void settleFreedMemory()
{
    void* block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// Decoding the sparse page beside Boost.JSON's parse of the same bytes, interleaved (each round
// times both, in alternating order, so a busy machine slows both alike) over several rounds. The
// peer is boost::json::parse with its default memory resource, as a program reading the file
// would call it; the arena parse (a monotonic resource) is reported beside it. Each side's time
// is its work, freeing what it made included, and settling the freed memory (ofBoostParse); the
// figure without the settling (ofBoostParseUnsettled) is taken in the same rounds.
void BM_DecodeSparsePage(benchmark::State& state)
{
    const auto [text, nodes] = sparsePageJSON();
    countingBytes = false;
    struct Times {
        std::vector<double> whole, unsettled;
    };
    Times decodeTimes, parseTimes, arenaTimes;
    // The thread's CPU time: other processes' load then counts only through the caches they share.
    const auto measure = [](Times& times, auto work) {
        const auto now = [] {
            timespec time{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
            return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
        };
        const auto start = now();
        work();
        const auto worked = now();
        settleFreedMemory();
        times.whole.push_back(now() - start);
        times.unsettled.push_back(worked - start);
    };
    const auto decode = [&] {
        // The node decoder itself: decodeTree would refuse a page this large (more than its
        // node and byte limits) before decoding it.
        auto page = foundation::coding::decode<std::shared_ptr<ViewData>>(text);
        if (page.isFailure())
            std::abort();
        benchmark::DoNotOptimize(page);
    };
    const auto parse = [&] {
        auto value = boost::json::parse(text);
        benchmark::DoNotOptimize(value);
    };
    const auto parseInArena = [&] {
        boost::json::monotonic_resource arena;
        auto value = boost::json::parse(text, &arena);
        benchmark::DoNotOptimize(value);
    };
    for (auto _ : state) {
        if (decodeTimes.whole.size() % 2 == 0) {
            measure(decodeTimes, decode);
            measure(parseTimes, parse);
            measure(arenaTimes, parseInArena);
        } else {
            measure(arenaTimes, parseInArena);
            measure(parseTimes, parse);
            measure(decodeTimes, decode);
        }
        state.SetIterationTime(decodeTimes.whole.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto ratios = [](const std::vector<double>& subject, const std::vector<double>& peer) {
        std::vector<double> values;
        for (std::size_t i = 0; i < subject.size(); ++i)
            values.push_back(subject[i] / peer[i]);
        return values;
    };
    const auto ofParse = ratios(decodeTimes.whole, parseTimes.whole);
    countingBytes = true;
    state.counters["ofBoostParse"] = median(ofParse);
    state.counters["ofBoostParseWorst"] = *std::max_element(ofParse.begin(), ofParse.end());
    state.counters["ofBoostParseUnsettled"] = median(ratios(decodeTimes.unsettled, parseTimes.unsettled));
    state.counters["ofArenaParse"] = median(ratios(decodeTimes.whole, arenaTimes.whole));
    state.counters["decodeMs"] = median(decodeTimes.whole) * 1e3;
    state.counters["parseMs"] = median(parseTimes.whole) * 1e3;
    state.counters["decodeUnsettledMs"] = median(decodeTimes.unsettled) * 1e3;
    state.counters["parseUnsettledMs"] = median(parseTimes.unsettled) * 1e3;
    state.counters["nodes"] = nodes;
    state.counters["textMB"] = static_cast<double>(text.size()) / (kilobyte * kilobyte);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeSparsePage)->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);

// Writing the decoded page back, and comparing two decoded copies of it (a full walk of both).
void BM_EncodePage(benchmark::State& state)
{
    const auto page = foundation::coding::decode<std::shared_ptr<ViewData>>(pageJSON()).value();
    std::size_t size = 0;
    for (auto _ : state) {
        auto text = foundation::coding::encode(page);
        size = text.value().size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["nodes/s"] = benchmark::Counter(50001.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodePage)->Unit(benchmark::kMillisecond);

void BM_CompareEqualPages(benchmark::State& state)
{
    const auto text = pageJSON();
    const auto left = foundation::coding::decode<std::shared_ptr<ViewData>>(text).value();
    const auto right = foundation::coding::decode<std::shared_ptr<ViewData>>(text).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(*left == *right);
    state.counters["nodes/s"] = benchmark::Counter(50001.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompareEqualPages)->Unit(benchmark::kMillisecond);

// Reads in the views' hot path: a property the node holds, one it leaves at its default, and the
// peer, a member of a plain record.
void BM_ReadSetProperty(benchmark::State& state)
{
    const auto node = typicalTextNode(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(node->opacity());
}
BENCHMARK(BM_ReadSetProperty);

void BM_ReadDefaultProperty(benchmark::State& state)
{
    const auto node = typicalTextNode(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(node->cornerRadius());
}
BENCHMARK(BM_ReadDefaultProperty);

void BM_ReadRecordMember(benchmark::State& state)
{
    AnimationInfo record;
    record.opacity = 0.9;
    auto* volatile pointer = &record;
    for (auto _ : state)
        benchmark::DoNotOptimize(pointer->opacity);
}
BENCHMARK(BM_ReadRecordMember);

} // namespace

BENCHMARK_MAIN();
