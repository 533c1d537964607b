// Parsing and styling marked-up texts of a typical length (a short product paragraph with bold,
// a styled span with a class rule, a line break, an entity and a superscript), 10,000 per
// iteration; reported as texts per second. Style sheet parsing is measured beside it: 1 MB of
// rules against reading the same content, as many bytes, as JSON with Boost.JSON (its peer; goal
// at most 10 times). Markup made of many tags that never close, or of closing tags alone, is
// parsed at doubling sizes: the time per tag stays the same (linear).
#include <benchmark/benchmark.h>

#include <boost/json.hpp>

#include <string>
#include <vector>

#include "bench/PeerRatio.h"

#include "viewengine/node/ViewData.h"
#include "viewengine/style/StyleManager.h"
#include "viewengine/text/FontResolver.h"
#include "viewengine/text/FormattedText.h"
#include "viewengine/text/TextLocalizer.h"

namespace {

using namespace vitrane::ui;

class FixedFonts : public FontResolver {
public:
    bool hasFont(std::string_view) const override { return true; }
    platform::ui::Size measure(std::string_view, const platform::ui::Font&) const override { return {40, 17}; }
};

const char* sheetText = R"(
    b { "color": "#202020" }
    .price { "font-size": 22; "font-weight": "semibold"; "color": "#FF3B30" }
    .note { "font": "DejaVu Serif" 13; "white-space": "normal" }
    #hero { "color": RGB(0, 122, 255) }
)";

std::vector<std::string> texts()
{
    std::vector<std::string> out;
    for (int i = 0; i < 10000; ++i)
        out.push_back("The <b>Model " + std::to_string(i % 97)
            + "</b> now ships with a brighter display and longer battery life.<br>"
              "From <span class=\"price\">$"
            + std::to_string(499 + i % 300)
            + "</span> &amp; free delivery<sup>1</sup>. <span class=\"note\" style=\"color: gray\">Offer valid "
              "while stocks last.</span>");
    return out;
}

void BM_ParseAndStyleTexts(benchmark::State& state)
{
    (void)StyleManager::loadStyleSheet(std::string(sheetText));
    const auto inputs = texts();
    ViewData node;
    FixedFonts fonts;
    const FormattedTextContext context{node, fonts, TextLocalizer::identity()};
    for (auto _ : state) {
        for (const auto& text : inputs)
            benchmark::DoNotOptimize(FormattedText::styledText(text, context, std::nullopt));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(inputs.size()));
    state.counters["bytes_per_text"] = static_cast<double>(inputs.front().size());
}
BENCHMARK(BM_ParseAndStyleTexts)->Unit(benchmark::kMillisecond);

void BM_ParseStyleSheet(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(StyleSheetStore::fromText(sheetText));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseStyleSheet);

constexpr std::size_t sheetBytes = 1 << 20;

// About 1 MB of rules: selectors of every kind, each with a text, a font, a number, a pair and a
// colour.
const std::string& largeSheet()
{
    static const std::string text = [] {
        std::string out;
        for (int i = 0; out.size() < sheetBytes; ++i)
            out += (i % 3 == 0          ? "p"
                           : i % 3 == 1 ? ".class"
                                        : "#id")
                + std::to_string(i)
                + R"( { "color": "#3366FF"; "font": "DejaVu Sans" 17; "font-size": 22.5; "shadow": 1 2; )"
                  R"("background": RGB(255, 128, 0, 0.5) })"
                  "\n";
        return out;
    }();
    return text;
}

// The same rules as JSON, padded to the same number of bytes.
const std::string& largeSheetAsJSON()
{
    static const std::string text = [] {
        std::string out = "{";
        for (int i = 0; out.size() < sheetBytes - 200; ++i)
            out += std::string(i ? "," : "") + "\""
                + (i % 3 == 0        ? "p"
                        : i % 3 == 1 ? ".class"
                                     : "#id")
                + std::to_string(i)
                + R"(": {"color": "#3366FF", "font": ["DejaVu Sans", 17], "font-size": 22.5, "shadow": [1, 2], )"
                  R"("background": [255, 128, 0, 0.5]})"
                  "\n";
        out += "}";
        out.append(largeSheet().size() > out.size() ? largeSheet().size() - out.size() : 0, ' ');
        return out;
    }();
    return text;
}

void BM_ParseLargeStyleSheet(benchmark::State& state)
{
    const auto& text = largeSheet();
    for (auto _ : state) {
        auto sheet = StyleSheetStore::fromText(text);
        if (sheet.isFailure())
            state.SkipWithError(sheet.error().description().substr(0, 200).c_str());
        benchmark::DoNotOptimize(sheet);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseLargeStyleSheet)->Unit(benchmark::kMillisecond);

void BM_ParseLargeStyleSheetAsJSON(benchmark::State& state)
{
    const auto& text = largeSheetAsJSON();
    for (auto _ : state)
        benchmark::DoNotOptimize(boost::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseLargeStyleSheetAsJSON)->Unit(benchmark::kMillisecond);

// Tags that never close (each once searched to the end of its line), or closing tags alone.
std::string tagText(std::int64_t tags, bool closing)
{
    std::string out;
    for (std::int64_t i = 0; i < tags; ++i)
        out += closing ? "x</b>" : "<b>x";
    return out;
}

void parseTags(benchmark::State& state, bool closing)
{
    const auto text = tagText(state.range(0), closing);
    ViewData node;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainText(text, node));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 62,500 to 500,000 tags: a parse linear in the number of tags takes twice as long at each step.
void tagCounts(benchmark::internal::Benchmark* benchmark)
{
    for (std::int64_t tags : {62500, 125000, 250000, 500000})
        benchmark->Arg(tags);
    benchmark->Complexity()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(parseTags, UnclosedTags, false)->Apply(tagCounts);
BENCHMARK_CAPTURE(parseTags, ClosingTags, true)->Apply(tagCounts);

} // namespace

int main(int argc, char** argv)
{
    std::printf("rules: %zu bytes, as JSON: %zu bytes\n", largeSheet().size(), largeSheetAsJSON().size());
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ParseLargeStyleSheet", "BM_ParseLargeStyleSheetAsJSON");
    // Repetitions of each benchmark and its peer interleave, so both see the same load.
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
