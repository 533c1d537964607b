// Reading the back end's product-content answer (a JSON array of content responses: product and
// accessory dictionaries with nested collections, label entries, offers and trade-in data) into
// records, beside Boost.JSON's raw parse of the same bytes (on the heap, and into an arena as the
// record reader parses). The generated answer is about 20 MB: four locales of 600 products each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bench/PeerRatio.h"
#include "content/backend/QVXContentResponse.h"
#include "foundation/coding/Coding.h"

namespace {

using namespace vitrane::core;
using Answer = std::vector<QVXContentResponse>;

constexpr int locales = 4;
constexpr int productsPerLocale = 600;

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
        auto item = plainText(id + ".colours.collectionItem" + std::to_string(c + 1), "Colour " + std::to_string(c));
        item.collectionItemEntries = std::vector<ContentDataEntry>{plainText(id + ".colour.name", "Midnight"),
            plainText(id + ".colour.hex", "#1B1F2A"), plainText(id + ".colour.price", "$999.00"),
            plainText(id + ".colour.mpn", "MPN" + std::to_string(n * 10 + c))};
        colours.collection->push_back(std::move(item));
    }
    entries.push_back(std::move(colours));
    return ContentDataDictionary{std::nullopt, "Product " + std::to_string(n), id, std::move(entries),
        std::vector<ContentDataDictionary>{}, std::nullopt};
}

// Codes appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on a short literal
// plus a string at -O2.
std::string numbered(std::string prefix, int n)
{
    prefix.append(std::to_string(n));
    return prefix;
}

OffersDictionary offerSet(int n)
{
    OfferPlan plan{numbered("offer", n), "$41.62/mo.", 41.62, "$999.00", 999, std::nullopt, std::nullopt, std::nullopt,
        24, 1, 1, "Monthly"};
    Offer offer{numbered("tradeIn", n % 7), "128GB", {plan, plan}, {plan}};
    return OffersDictionary{"Plans", numbered("P", n), true, false, {offer, offer, offer}, offer};
}

// The answer as the back end sends it: labels as a list of entries.
const std::string& answerText()
{
    static const std::string text = [] {
        Answer answer;
        for (int l = 0; l < locales; ++l) {
            QVXContentResponse response;
            response.locale = "en_" + std::to_string(l);
            for (int p = 0; p < productsPerLocale; ++p)
                response.products.push_back(product(p));
            for (int a = 0; a < 20; ++a)
                response.accessories.push_back(product(10'000 + a));
            response.offers.emplace();
            for (int o = 0; o < 50; ++o)
                response.offers->push_back(offerSet(o));
            response.tradeInDevices = std::vector<TradeInDevice>{{"tradeIn1", 100, "$100", "128GB", 1}};
            answer.push_back(std::move(response));
        }
        auto json = foundation::coding::encodeValue(answer).value();
        boost::json::array labels;
        for (int i = 0; i < 200; ++i)
            labels.push_back(
                foundation::coding::encodeValue(plainText("label" + std::to_string(i), "Buy now")).value());
        for (auto& response : json.as_array()) {
            auto& object = response.as_object();
            object.erase("labelsDictionaries");
            object["labels"] = labels;
        }
        return boost::json::serialize(json);
    }();
    return text;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(answerText().size()));
}

void BM_ContentAnswerRawParse(benchmark::State& state)
{
    for (auto _ : state) {
        auto value = boost::json::parse(answerText());
        benchmark::DoNotOptimize(value);
    }
    setBytes(state);
}
BENCHMARK(BM_ContentAnswerRawParse)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_ContentAnswerRawParseArena(benchmark::State& state)
{
    for (auto _ : state) {
        boost::json::monotonic_resource resource;
        auto value = boost::json::parse(answerText(), &resource);
        benchmark::DoNotOptimize(value);
    }
    setBytes(state);
}
BENCHMARK(BM_ContentAnswerRawParseArena)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_ContentAnswerDecode(benchmark::State& state)
{
    for (auto _ : state) {
        auto answer = foundation::coding::decode<Answer>(answerText());
        if (answer.isFailure() || answer.value().size() != locales || !answer.value()[0].labelsDictionaries)
            state.SkipWithError("reading the answer failed");
        benchmark::DoNotOptimize(answer);
    }
    setBytes(state);
}
BENCHMARK(BM_ContentAnswerDecode)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char** argv)
{
    std::printf("answer: %d responses, %zu bytes\n", locales, answerText().size());
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ContentAnswerDecode", "BM_ContentAnswerRawParse");
    reporter.compare("BM_ContentAnswerDecode", "BM_ContentAnswerRawParseArena");
    // Repetitions of each benchmark and its peer interleave, so both see the same load.
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
