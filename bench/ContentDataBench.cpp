// Reading one locale's stored content document (product dictionaries with nested collections,
// their entry index written out, offer tables) into a ContentData, beside Boost.JSON's raw parse
// of the same bytes (about 20 MB with the index). Twice: with the stored index, and without it, the index built from
// the dictionaries. Each reports the process's peak memory above what it held before (peak_MB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bench/PeerRatio.h"
#include "content/contentdata/ContentData.h"
#include "foundation/coding/Coding.h"

namespace {

using namespace vitrane::core;

constexpr int productCount = 800;

ContentDataEntry plainText(const std::string& identifier, const std::string& value)
{
    return ContentDataEntry("public.plain-text", "Title of " + identifier, identifier, value, "Content Service", false);
}

ContentDataDictionary product(int n)
{
    const auto id = "product" + std::to_string(n);
    std::vector<ContentDataEntry> entries;
    for (int i = 0; i < 16; ++i)
        entries.push_back(
            plainText(id + ".field" + std::to_string(i), "The text of field " + std::to_string(i) + " of " + id));
    auto image = ContentDataEntry("public.image-url", "Hero", id + ".hero", "https://cdn.example/" + id + "/hero.png",
        "Content Service", false, 1920, 1080);
    image.accessibilityText = "A picture of " + id;
    entries.push_back(image);
    auto colours
        = ContentDataEntry("public.collection", "Colours", id + ".colours", std::nullopt, "Content Service", true);
    colours.collection.emplace();
    for (int c = 0; c < 5; ++c) {
        const auto item = id + ".colours.collectionItem" + std::to_string(c + 1);
        auto entry = plainText(item, "Colour " + std::to_string(c));
        entry.collectionItemEntries = std::vector<ContentDataEntry>{plainText(item + ".name", "Midnight"),
            plainText(item + ".hex", "#1B1F2A"), plainText(item + ".price", "$999.00")};
        colours.collection->push_back(std::move(entry));
    }
    entries.push_back(std::move(colours));
    auto specs = ContentDataDictionary{std::nullopt, "Specs", id + ".specs",
        std::vector<ContentDataEntry>{plainText(id + ".specs.weight", "180 g"), plainText(id + ".specs.size", "6.1")},
        std::nullopt, std::nullopt};
    return ContentDataDictionary{std::nullopt, "Product " + std::to_string(n), id, std::move(entries),
        std::vector<ContentDataDictionary>{std::move(specs)}, std::nullopt};
}

const ContentData& content()
{
    static const ContentData data = [] {
        std::vector<ContentDataDictionary> dictionaries;
        for (int p = 0; p < productCount; ++p)
            dictionaries.push_back(product(p));
        ContentData made;
        made.loadData(std::move(dictionaries));
        made.offerLookups = std::vector<OfferLookup>(200, OfferLookup{"A", "B", "C", "128GB"});
        made.tradeInDevices = std::vector<TradeInDevice>(50, TradeInDevice{"tradeIn1", 100, "$100", "128GB", 1});
        return made;
    }();
    return data;
}

const std::string& documentText()
{
    static const std::string text = foundation::coding::encode(content()).value();
    return text;
}

const std::string& documentWithoutIndexText()
{
    static const std::string text = [] {
        auto json = foundation::coding::encodeValue(content()).value();
        json.as_object().erase("entriesByID");
        return boost::json::serialize(json);
    }();
    return text;
}

std::size_t statusKilobytes(std::string_view key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key))
            return std::strtoull(line.c_str() + key.size(), nullptr, 10);
    }
    return 0;
}

// Times the work, after one untimed run that gives its peak memory above the resident size
// before (freed memory handed back to the system first, so the peak counts that run alone).
template <typename Work> void measure(benchmark::State& state, const std::string& text, Work work)
{
    malloc_trim(0);
    const auto before = statusKilobytes("VmRSS:");
    // Resets the peak to the current size.
    std::ofstream("/proc/self/clear_refs") << "5";
    work(state);
    const auto peak = statusKilobytes("VmHWM:");
    for (auto _ : state)
        work(state);
    state.counters["peak_MB"] = static_cast<double>(peak - std::min(before, peak)) / 1024.0;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ContentDataRawParse(benchmark::State& state)
{
    measure(state, documentText(), [](benchmark::State&) {
        auto value = boost::json::parse(documentText());
        benchmark::DoNotOptimize(value);
    });
}
BENCHMARK(BM_ContentDataRawParse)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_ContentDataDecode(benchmark::State& state)
{
    measure(state, documentText(), [](benchmark::State& s) {
        auto data = foundation::coding::decode<ContentData>(documentText());
        if (data.isFailure() || data.value().entriesByID.size() != content().entriesByID.size())
            s.SkipWithError("reading the document failed");
        benchmark::DoNotOptimize(data);
    });
}
BENCHMARK(BM_ContentDataDecode)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_ContentDataRawParseWithoutIndex(benchmark::State& state)
{
    measure(state, documentWithoutIndexText(), [](benchmark::State&) {
        auto value = boost::json::parse(documentWithoutIndexText());
        benchmark::DoNotOptimize(value);
    });
}
BENCHMARK(BM_ContentDataRawParseWithoutIndex)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_ContentDataDecodeBuildingIndex(benchmark::State& state)
{
    measure(state, documentWithoutIndexText(), [](benchmark::State& s) {
        auto data = foundation::coding::decode<ContentData>(documentWithoutIndexText());
        if (data.isFailure() || data.value().entriesByID.size() != content().entriesByID.size())
            s.SkipWithError("reading the document failed");
        benchmark::DoNotOptimize(data);
    });
}
BENCHMARK(BM_ContentDataDecodeBuildingIndex)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char** argv)
{
    std::printf("document: %zu entries, %zu bytes; without the index %zu bytes\n", content().entriesByID.size(),
        documentText().size(), documentWithoutIndexText().size());
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ContentDataDecode", "BM_ContentDataRawParse");
    reporter.compare("BM_ContentDataDecodeBuildingIndex", "BM_ContentDataRawParseWithoutIndex");
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
