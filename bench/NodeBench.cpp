// What a view node costs: heap bytes per blank node and per typical text node (a dozen properties
// set), the peak heap of decoding a 50,000-node page (and its time beside Boost.JSON's parse of the
// same text), and reading a property that is set or left at its default beside reading a plain
// member of a record. Heap bytes are counted by replacing the global operator new with one that
// adds up the sizes malloc really hands out.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
std::atomic<long long> peakBytes{0};

void counted(void* pointer, long long sign)
{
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
