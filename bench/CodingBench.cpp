// Cost of the record coding mechanism beside Boost.JSON's own parse and serialize of the same
// document: records of 50 fields each, read into typed records and written back, in a document of
// about 1 MB (1,400 records, the size of a package's page) and one of about 75 MB (100,000
// records, where growing memory weighs in). Reading parses into an arena, so the arena parse is the
// fair baseline; the plain parse uses the default heap. Each benchmark counts the bytes of the
// text it reads or writes itself (Boost writes numbers longer than the mechanism does).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "bench/PeerRatio.h"
#include "foundation/coding/Coding.h"

namespace {

using namespace foundation::coding;

enum class Kind { stack, text, image, button };
constexpr auto rawValues(Kind)
{
    return foundation::rawValueTable<Kind>(
        {{Kind::stack, "stack"}, {Kind::text, "text"}, {Kind::image, "image"}, {Kind::button, "Button Style"}});
}

// Fifty fields: numbers, texts, integers, Booleans and enumerations, read the way view data is
// read (lenient) with a few strict and optional ones, written sparsely where view data is.
struct Row {
    std::string identifier;
    Kind kind = Kind::stack;
    std::string s0, s1, s2, s3, s4, s5, s6, s7;
    double d0 = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0, d6 = 0, d7 = 0, d8 = 0, d9 = 0, d10 = 0, d11 = 0, d12 = 0,
           d13 = 0, d14 = 0, d15 = 0, d16 = 1, d17 = 1, d18 = 1, d19 = 1;
    std::int64_t i0 = 0, i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0, i6 = 0, i7 = 0;
    bool b0 = false, b1 = false, b2 = true, b3 = true, b4 = false, b5 = false;
    Kind k0 = Kind::stack, k1 = Kind::text, k2 = Kind::image;
    std::optional<std::string> note;
    std::optional<double> scale;
    std::vector<std::string> tags;
    bool operator==(const Row&) const = default;
    static const RecordCoding<Row>& coding();
};

const RecordCoding<Row>& Row::coding()
{
    static const RecordCoding<Row> table(required("identifier", &Row::identifier), required("kind", &Row::kind),
        lenient("s0", &Row::s0), lenient("s1", &Row::s1), lenient("s2", &Row::s2), lenient("s3", &Row::s3),
        sparse("s4", &Row::s4), sparse("s5", &Row::s5), sparse("s6", &Row::s6), sparse("s7", &Row::s7),
        lenient("d0", &Row::d0), lenient("d1", &Row::d1), lenient("d2", &Row::d2), lenient("d3", &Row::d3),
        lenient("d4", &Row::d4), lenient("d5", &Row::d5), lenient("d6", &Row::d6), lenient("d7", &Row::d7),
        lenient("d8", &Row::d8), lenient("d9", &Row::d9), sparse("d10", &Row::d10), sparse("d11", &Row::d11),
        sparse("d12", &Row::d12), sparse("d13", &Row::d13), sparse("d14", &Row::d14), sparse("d15", &Row::d15),
        sparse("d16", &Row::d16), sparse("d17", &Row::d17), sparse("d18", &Row::d18), sparse("d19", &Row::d19),
        lenient("i0", &Row::i0), lenient("i1", &Row::i1), lenient("i2", &Row::i2), lenient("i3", &Row::i3),
        sparse("i4", &Row::i4), sparse("i5", &Row::i5), sparse("i6", &Row::i6), sparse("i7", &Row::i7),
        lenient("b0", &Row::b0), lenient("b1", &Row::b1), lenient("b2", &Row::b2), sparse("b3", &Row::b3),
        sparse("b4", &Row::b4), sparse("b5", &Row::b5), lenient("k0", &Row::k0), sparse("k1", &Row::k1),
        sparse("k2", &Row::k2), optional("note", &Row::note), optional("scale", &Row::scale),
        sparse("tags", &Row::tags));
    return table;
}

constexpr std::int64_t smallDocument = 1'400;
constexpr std::int64_t largeDocument = 100'000;

// Every field holds a value that differs from its default, so all fifty are written and read.
std::vector<Row> makeRows(std::int64_t count)
{
    std::vector<Row> rows(static_cast<std::size_t>(count));
    for (std::size_t n = 0; n < rows.size(); ++n) {
        auto& row = rows[n];
        const auto number = static_cast<double>(n);
        row.identifier = "3F2504E0-4F89-11D3-9A0C-" + std::to_string(1'000'000'000'000 + n);
        row.kind = static_cast<Kind>(n % 4);
        for (auto* text : {&row.s0, &row.s1, &row.s2, &row.s3, &row.s4, &row.s5, &row.s6, &row.s7})
            *text = "value " + std::to_string(n % 977);
        double scale = 0.5;
        for (auto* value : {&row.d0, &row.d1, &row.d2, &row.d3, &row.d4, &row.d5, &row.d6, &row.d7, &row.d8, &row.d9,
                 &row.d10, &row.d11, &row.d12, &row.d13, &row.d14, &row.d15, &row.d16, &row.d17, &row.d18, &row.d19})
            *value = number * scale + 0.25, scale += 0.5;
        std::int64_t step = 1;
        for (auto* value : {&row.i0, &row.i1, &row.i2, &row.i3, &row.i4, &row.i5, &row.i6, &row.i7})
            *value = static_cast<std::int64_t>(n) * step++ + 1;
        row.b0 = row.b1 = row.b4 = row.b5 = true;
        row.b2 = row.b3 = false;
        row.k0 = Kind::button;
        row.k1 = Kind::image;
        row.k2 = Kind::text;
        row.note = "note";
        row.scale = 2;
        row.tags = {"a", "b"};
    }
    return rows;
}

// The document of `count` records as the mechanism writes it; made once per size.
const std::string& rowsText(std::int64_t count)
{
    static std::map<std::int64_t, std::string> texts;
    auto found = texts.find(count);
    if (found == texts.end()) {
        auto result = encode(makeRows(count));
        if (result.isFailure()) {
            std::fprintf(stderr, "encoding the sample failed: %s\n", result.error().description().c_str());
            std::abort();
        }
        found = texts.emplace(count, std::move(result.value())).first;
    }
    return found->second;
}

void setBytes(benchmark::State& state, std::size_t bytesPerIteration)
{
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytesPerIteration));
}

// Both sizes, timed long enough for the large one to settle.
void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(smallDocument)->Arg(largeDocument)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
}

void BM_CodingRawParse(benchmark::State& state)
{
    const auto& text = rowsText(state.range(0));
    for (auto _ : state) {
        auto value = boost::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    setBytes(state, text.size());
}
BENCHMARK(BM_CodingRawParse)->Apply(sizes);

void BM_CodingRawParseArena(benchmark::State& state)
{
    const auto& text = rowsText(state.range(0));
    for (auto _ : state) {
        boost::json::monotonic_resource resource;
        auto value = boost::json::parse(text, &resource);
        benchmark::DoNotOptimize(value);
    }
    setBytes(state, text.size());
}
BENCHMARK(BM_CodingRawParseArena)->Apply(sizes);

void BM_CodingDecode(benchmark::State& state)
{
    const auto& text = rowsText(state.range(0));
    for (auto _ : state) {
        auto rows = decode<std::vector<Row>>(text);
        if (rows.isFailure() || static_cast<std::int64_t>(rows.value().size()) != state.range(0))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(rows);
    }
    setBytes(state, text.size());
}
BENCHMARK(BM_CodingDecode)->Apply(sizes);

void BM_CodingRawSerialize(benchmark::State& state)
{
    const auto value = boost::json::parse(rowsText(state.range(0)));
    std::size_t written = 0;
    for (auto _ : state) {
        auto text = boost::json::serialize(value);
        written = text.size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state, written);
}
BENCHMARK(BM_CodingRawSerialize)->Apply(sizes);

void BM_CodingEncode(benchmark::State& state)
{
    const auto rows = makeRows(state.range(0));
    std::size_t written = 0;
    for (auto _ : state) {
        auto text = encode(rows);
        if (text.isFailure())
            state.SkipWithError("encoding failed");
        else
            written = text.value().size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state, written);
}
BENCHMARK(BM_CodingEncode)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    for (const auto count : {smallDocument, largeDocument})
        std::printf("sample: %lld records, %zu bytes\n", static_cast<long long>(count), rowsText(count).size());
    bench::PeerRatioReporter reporter;
    for (const auto count : {smallDocument, largeDocument}) {
        const auto size = "/" + std::to_string(count);
        reporter.compare("BM_CodingDecode" + size, "BM_CodingRawParse" + size);
        reporter.compare("BM_CodingDecode" + size, "BM_CodingRawParseArena" + size);
        reporter.compare("BM_CodingEncode" + size, "BM_CodingRawSerialize" + size);
    }
    return bench::runBenchmarks(argc, argv, reporter);
}
