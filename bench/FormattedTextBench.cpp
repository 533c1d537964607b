// Parsing and styling marked-up texts of a typical length (a short product paragraph with bold,
// a styled span with a class rule, a line break, an entity and a superscript), 10,000 per
// iteration; reported as texts per second. Style sheet parsing is measured beside it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

} // namespace

BENCHMARK_MAIN();
