// Cost of the record coding mechanism beside Boost.JSON doing the same work: records of 50 fields
// each, read into typed records and written back, in a document of about 1 MB (1,400 records, the
// size of a package's page) and one of about 75 MB (100,000 records, where growing memory weighs
// in). The peers that do the same work are Boost.JSON's parse followed by value_to<Row> (a
// tag_invoke conversion reading each field as leniently as the mechanism: a missing or mistyped
// value keeps the default, the two required fields throw) and, for writing, value_from<Row> (the
// same sparse fields) followed by serialize. The bare parse (default heap and arena) and the bare
// serialize of the same text are kept beside them as a floor: they build no record. Each benchmark
// counts the bytes of the text it reads or writes itself (Boost writes numbers longer than the
// mechanism does).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <boost/json/monotonic_resource.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value_from.hpp>
#include <boost/json/value_to.hpp>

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

// ---- the same record through Boost.JSON's own conversions

std::string_view kindName(Kind kind)
{
    return foundation::rawValue(kind);
}

std::optional<Kind> kindNamed(std::string_view name)
{
    return foundation::fromRawValue<Kind>(name);
}

// Lenient reads: the value is taken only when it is there with the right type.
void readField(const boost::json::object& object, std::string_view key, std::string& out)
{
    if (const auto* value = object.if_contains(key); value && value->is_string())
        out = std::string(value->get_string());
}
void readField(const boost::json::object& object, std::string_view key, double& out)
{
    if (const auto* value = object.if_contains(key); value && value->is_number())
        out = value->to_number<double>();
}
void readField(const boost::json::object& object, std::string_view key, std::int64_t& out)
{
    if (const auto* value = object.if_contains(key); value && (value->is_int64() || value->is_uint64())) {
        boost::json::error_code error;
        const auto number = value->to_number<std::int64_t>(error);
        if (!error)
            out = number;
    }
}
void readField(const boost::json::object& object, std::string_view key, bool& out)
{
    if (const auto* value = object.if_contains(key); value && value->is_bool())
        out = value->get_bool();
}
void readField(const boost::json::object& object, std::string_view key, Kind& out)
{
    if (const auto* value = object.if_contains(key); value && value->is_string())
        if (const auto kind = kindNamed(std::string_view(value->get_string())))
            out = *kind;
}
void readField(const boost::json::object& object, std::string_view key, std::optional<std::string>& out)
{
    if (const auto* value = object.if_contains(key); value && value->is_string())
        out = std::string(value->get_string());
}
void readField(const boost::json::object& object, std::string_view key, std::optional<double>& out)
{
    if (const auto* value = object.if_contains(key); value && value->is_number())
        out = value->to_number<double>();
}
void readField(const boost::json::object& object, std::string_view key, std::vector<std::string>& out)
{
    if (const auto* value = object.if_contains(key); value && value->is_array()) {
        out.clear();
        for (const auto& element : value->get_array())
            if (element.is_string())
                out.emplace_back(element.get_string());
    }
}

// The fields after the two required ones, in the table's order, with whether each is written only
// when it differs from the default.
template <typename Visit> void eachField(Row& row, Visit&& visit)
{
    visit("s0", row.s0, false), visit("s1", row.s1, false), visit("s2", row.s2, false), visit("s3", row.s3, false);
    visit("s4", row.s4, true), visit("s5", row.s5, true), visit("s6", row.s6, true), visit("s7", row.s7, true);
    visit("d0", row.d0, false), visit("d1", row.d1, false), visit("d2", row.d2, false), visit("d3", row.d3, false);
    visit("d4", row.d4, false), visit("d5", row.d5, false), visit("d6", row.d6, false), visit("d7", row.d7, false);
    visit("d8", row.d8, false), visit("d9", row.d9, false), visit("d10", row.d10, true), visit("d11", row.d11, true);
    visit("d12", row.d12, true), visit("d13", row.d13, true), visit("d14", row.d14, true), visit("d15", row.d15, true);
    visit("d16", row.d16, true), visit("d17", row.d17, true), visit("d18", row.d18, true), visit("d19", row.d19, true);
    visit("i0", row.i0, false), visit("i1", row.i1, false), visit("i2", row.i2, false), visit("i3", row.i3, false);
    visit("i4", row.i4, true), visit("i5", row.i5, true), visit("i6", row.i6, true), visit("i7", row.i7, true);
    visit("b0", row.b0, false), visit("b1", row.b1, false), visit("b2", row.b2, false), visit("b3", row.b3, true);
    visit("b4", row.b4, true), visit("b5", row.b5, true), visit("k0", row.k0, false), visit("k1", row.k1, true);
    visit("k2", row.k2, true), visit("note", row.note, true), visit("scale", row.scale, true);
    visit("tags", row.tags, true);
}

Row tag_invoke(boost::json::value_to_tag<Row>, const boost::json::value& json)
{
    const auto& object = json.as_object();
    Row row;
    row.identifier = std::string(object.at("identifier").as_string());
    const auto kind = kindNamed(std::string_view(object.at("kind").as_string()));
    if (!kind)
        throw std::invalid_argument("kind");
    row.kind = *kind;
    eachField(row, [&](std::string_view key, auto& field, bool) { readField(object, key, field); });
    return row;
}

boost::json::value jsonOf(const std::string& value)
{
    return boost::json::string(value);
}
boost::json::value jsonOf(double value)
{
    return value;
}
boost::json::value jsonOf(std::int64_t value)
{
    return value;
}
boost::json::value jsonOf(bool value)
{
    return value;
}
boost::json::value jsonOf(Kind value)
{
    return boost::json::string(kindName(value));
}
boost::json::value jsonOf(const std::optional<std::string>& value)
{
    return boost::json::string(*value);
}
boost::json::value jsonOf(const std::optional<double>& value)
{
    return *value;
}
boost::json::value jsonOf(const std::vector<std::string>& value)
{
    return boost::json::value_from(value);
}

template <typename T> bool isSet(const T& value, const T& fallback)
{
    return !(value == fallback);
}

void tag_invoke(boost::json::value_from_tag, boost::json::value& json, const Row& record)
{
    static const Row defaults;
    auto& object = json.emplace_object();
    object.reserve(50);
    object.emplace("identifier", record.identifier);
    object.emplace("kind", kindName(record.kind));
    auto& row = const_cast<Row&>(record); // eachField only reads here
    auto& fallback = const_cast<Row&>(defaults);
    std::vector<const void*> defaultFields;
    eachField(fallback, [&](std::string_view, auto& field, bool) { defaultFields.push_back(&field); });
    std::size_t index = 0;
    eachField(row, [&](std::string_view key, auto& field, bool sparse) {
        using Field = std::remove_reference_t<decltype(field)>;
        const auto& fallbackField = *static_cast<const Field*>(defaultFields[index++]);
        if constexpr (requires { field.has_value(); }) {
            if (field)
                object.emplace(key, jsonOf(field));
        } else if (!sparse || isSet(field, fallbackField)) {
            object.emplace(key, jsonOf(field));
        }
    });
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
    benchmark->Arg(smallDocument)->Arg(largeDocument)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(1);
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

// The peer of decoding: Boost.JSON's parse, then value_to into the same typed records.
void BM_CodingBoostParseAndConvert(benchmark::State& state)
{
    const auto& text = rowsText(state.range(0));
    for (auto _ : state) {
        auto rows = boost::json::value_to<std::vector<Row>>(boost::json::parse(text));
        if (static_cast<std::int64_t>(rows.size()) != state.range(0))
            state.SkipWithError("converting failed");
        benchmark::DoNotOptimize(rows);
    }
    setBytes(state, text.size());
}
BENCHMARK(BM_CodingBoostParseAndConvert)->Apply(sizes);

// The peer of encoding: value_from of the typed records, then serialize.
void BM_CodingBoostConvertAndSerialize(benchmark::State& state)
{
    const auto rows = makeRows(state.range(0));
    std::size_t written = 0;
    for (auto _ : state) {
        auto text = boost::json::serialize(boost::json::value_from(rows));
        written = text.size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state, written);
}
BENCHMARK(BM_CodingBoostConvertAndSerialize)->Apply(sizes);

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
    // The peers do the same work: they read the same records, and what they write reads back equal.
    const auto& sample = rowsText(smallDocument);
    const auto rows = makeRows(smallDocument);
    const auto peerRead = boost::json::value_to<std::vector<Row>>(boost::json::parse(sample));
    const auto peerWritten = decode<std::vector<Row>>(boost::json::serialize(boost::json::value_from(rows)));
    if (peerRead != rows || peerWritten.isFailure() || peerWritten.value() != rows) {
        std::fprintf(stderr, "the Boost.JSON peers do not read or write the same records\n");
        return 1;
    }
    bench::PeerRatioReporter reporter;
    for (const auto count : {smallDocument, largeDocument}) {
        const auto size = "/" + std::to_string(count);
        reporter.compare("BM_CodingDecode" + size, "BM_CodingBoostParseAndConvert" + size);
        reporter.compare("BM_CodingEncode" + size, "BM_CodingBoostConvertAndSerialize" + size);
        reporter.compare("BM_CodingDecode" + size, "BM_CodingRawParse" + size);
        reporter.compare("BM_CodingDecode" + size, "BM_CodingRawParseArena" + size);
        reporter.compare("BM_CodingEncode" + size, "BM_CodingRawSerialize" + size);
    }
    // Repetitions of each benchmark and its peer interleave, so both see the same load.
    auto arguments = bench::interleavedByDefault(argc, argv);
    return bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
}
