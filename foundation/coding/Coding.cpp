#include "foundation/coding/Coding.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <boost/json/serialize.hpp>

#include "foundation/extensions/Base64.h"
#include "foundation/json/JSONWriter.h"
#include "platform/support/JSONParsing.h"

namespace foundation::coding {

namespace detail {

bool integerOutOfRange(const boost::json::value& json, Decoder& decoder)
{
    if (!decoder.keepsErrors())
        return decoder.dataCorrupted({});
    return decoder.dataCorrupted("The number " + boost::json::serialize(json) + " does not fit in the expected type.");
}

bool nonFiniteNumber(Decoder& decoder)
{
    return decoder.dataCorrupted("The number is too large for a double: JSON has no infinities.");
}

bool readableValue(const boost::json::value& json, Decoder& decoder)
{
    switch (JSONWriter::problem(json, decoder.options().maxDepth)) {
    case JSONWriter::Problem::none:
        return true;
    case JSONWriter::Problem::nonFiniteNumber:
        return nonFiniteNumber(decoder);
    case JSONWriter::Problem::tooDeep:
        break;
    }
    return decoder.dataCorrupted("The value nests deeper than the reader accepts.");
}

bool writableValue(const boost::json::value& json, Encoder& encoder)
{
    const auto depthLeft = JSONWriter::maxDepth - std::min(encoder.depth(), JSONWriter::maxDepth);
    double number = 0;
    switch (JSONWriter::problem(json, depthLeft, &number)) {
    case JSONWriter::Problem::none:
        return true;
    case JSONWriter::Problem::nonFiniteNumber:
        return encoder.nonFiniteNumber(number);
    case JSONWriter::Problem::tooDeep:
        break;
    }
    return encoder.tooDeep();
}

namespace {
template <typename Elements, typename Value>
bool writableElements(const Elements& elements, Encoder& encoder, Value value)
{
    Encoder::Nesting nesting(encoder);
    if (!nesting.allowed())
        return encoder.tooDeep();
    return std::all_of(
        elements.begin(), elements.end(), [&](const auto& element) { return writableValue(value(element), encoder); });
}
} // namespace

bool writableValue(const boost::json::object& json, Encoder& encoder)
{
    return writableElements(
        json, encoder, [](const auto& member) -> const auto& { return member.value(); });
}

bool writableValue(const boost::json::array& json, Encoder& encoder)
{
    return writableElements(
        json, encoder, [](const auto& element) -> const auto& { return element; });
}

bool unknownRawValue(const boost::json::value& json, Decoder& decoder)
{
    if (!decoder.keepsErrors())
        return decoder.dataCorrupted({});
    return decoder.dataCorrupted("Cannot initialize from invalid raw value " + boost::json::serialize(json) + ".");
}

bool invalidOneOfKeyCount(Decoder& decoder)
{
    return decoder.fail(CodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
}

bool badIntegerKey(std::string_view key, Decoder& decoder)
{
    if (!decoder.keepsErrors())
        return decoder.dataCorrupted({});
    return decoder.dataCorrupted("Expected an integer key but found \"" + std::string(key) + "\".");
}

bool oddKeyValueList(Decoder& decoder)
{
    return decoder.dataCorrupted("Expected a list of key-value pairs but found a list of odd length.");
}

// ---- key index

namespace {
// A key of up to 16 bytes is wholly in two words: its first and last eight bytes (four for keys of
// four to seven bytes; the first, middle and last byte for shorter ones). Two such keys of one
// length are equal exactly when their words are; longer keys are compared in full.
struct KeyWords {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
};

KeyWords keyWords(std::string_view key)
{
    KeyWords words;
    const auto size = key.size();
    if (size >= 8) {
        std::memcpy(&words.head, key.data(), 8);
        std::memcpy(&words.tail, key.data() + size - 8, 8);
    } else if (size >= 4) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, key.data(), 4);
        std::memcpy(&tail, key.data() + size - 4, 4);
        words.head = head;
        words.tail = tail;
    } else if (size > 0) {
        words.head = static_cast<unsigned char>(key[0]) | (static_cast<unsigned char>(key[size / 2]) << 8)
            | (static_cast<unsigned char>(key[size - 1]) << 16);
    }
    return words;
}

// Keys of one table differ in their length or in these words, and a key is hashed at every lookup,
// so the hash reads no more than that.
std::uint64_t hashKey(std::string_view key)
{
    const auto words = keyWords(key);
    std::uint64_t hash = (words.head ^ key.size()) * 0x9E3779B97F4A7C15ull;
    hash ^= (words.tail + (hash >> 29)) * 0xC2B2AE3D27D4EB4Full;
    return hash ^ (hash >> 32);
}

// Byte equality of two keys, without a call for keys of up to 16 bytes.
bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() > 16)
        return a == b;
    const auto left = keyWords(a);
    const auto right = keyWords(b);
    return ((left.head ^ right.head) | (left.tail ^ right.tail)) == 0;
}
} // namespace

void KeyIndex::build(const std::vector<std::string_view>& keys, const std::vector<bool>& readable)
{
    keys_ = keys;
    readable_ = readable;
    std::size_t capacity = 8;
    while (capacity < keys.size() * 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (std::size_t field = 0; field < keys.size(); ++field) {
        if (!readable[field])
            continue;
        const auto hash = hashKey(keys[field]);
        auto slot = hash & mask_;
        bool duplicate = false;
        while (slots_[slot] != 0) {
            duplicate = duplicate || keys_[(slots_[slot] & 0xFFFFFFFFu) - 1] == keys[field];
            slot = (slot + 1) & mask_;
        }
        // A key declared twice is a mistake in the table; the first declaration reads it.
        assert(!duplicate && "a coding table declares a key twice");
        if (duplicate) {
            readable_[field] = false;
            continue;
        }
        slots_[slot] = (hash & 0xFFFFFFFF00000000ull) | static_cast<std::uint32_t>(field + 1);
    }
}

std::size_t KeyIndex::find(std::string_view key, std::size_t hint) const
{
    if (hint < keys_.size() && readable_[hint] && sameKey(keys_[hint], key))
        return hint;
    const auto hash = hashKey(key);
    const auto tag = hash & 0xFFFFFFFF00000000ull;
    for (auto slot = hash & mask_;; slot = (slot + 1) & mask_) {
        const auto entry = slots_[slot];
        if (entry == 0)
            return npos;
        const auto field = (entry & 0xFFFFFFFFu) - 1;
        if ((entry & 0xFFFFFFFF00000000ull) == tag && sameKey(keys_[field], key))
            return field;
    }
}

// ---- text

bool parse(std::string_view text, boost::json::value& out, Decoder& decoder)
{
    boost::json::error_code error;
    out = platform::parseJSON(text, error, out.storage(), decoder.options().maxDepth);
    if (error) {
        if (!decoder.keepsErrors())
            return decoder.dataCorrupted({});
        return decoder.dataCorrupted("The given data was not valid JSON: " + error.message() + ".");
    }
    return true;
}

bool writeText(const boost::json::value& value, std::string& out, Encoder& encoder)
{
    const JSONWriter::Options options{
        .prettyPrinted = encoder.options().prettyPrinted,
        .sortedKeys = encoder.options().sortedKeys,
    };
    // Coders refuse non-finite numbers; the writer also refuses nesting deeper
    // than any reader accepts.
    if (!JSONWriter::append(out, value, options))
        return encoder.invalidValue("Unable to encode a non-finite number or nesting deeper than 512 levels in JSON.");
    return true;
}

} // namespace detail

// ---- dates

namespace {

using namespace std::chrono;

constexpr seconds referenceDateOffset{978307200}; // 2001-01-01T00:00:00Z after 1970

bool readDigits(std::string_view& text, std::size_t count, int& value)
{
    if (text.size() < count)
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    text.remove_prefix(count);
    return true;
}

bool readChar(std::string_view& text, char expected)
{
    if (text.empty() || text.front() != expected)
        return false;
    text.remove_prefix(1);
    return true;
}

std::optional<system_clock::time_point> parseISO8601(std::string_view text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, 4, year) || !readChar(text, '-') || !readDigits(text, 2, month) || !readChar(text, '-')
        || !readDigits(text, 2, day) || !readChar(text, 'T') || !readDigits(text, 2, hour) || !readChar(text, ':')
        || !readDigits(text, 2, minute) || !readChar(text, ':') || !readDigits(text, 2, second))
        return std::nullopt;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
        std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    nanoseconds fraction{0};
    if (readChar(text, '.')) {
        std::int64_t scale = 100'000'000;
        std::size_t digits = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            fraction += nanoseconds((text.front() - '0') * scale);
            scale /= 10;
            text.remove_prefix(1);
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
    }
    minutes offset{0};
    if (!readChar(text, 'Z')) {
        if (text.empty() || (text.front() != '+' && text.front() != '-'))
            return std::nullopt;
        const int sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
        int offsetHours = 0, offsetMinutes = 0;
        if (!readDigits(text, 2, offsetHours))
            return std::nullopt;
        if (!text.empty()) {
            readChar(text, ':');
            if (!readDigits(text, 2, offsetMinutes))
                return std::nullopt;
        }
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = minutes(sign * (offsetHours * 60 + offsetMinutes));
    }
    if (!text.empty())
        return std::nullopt;
    // Whole seconds cannot overflow for years 0 to 9999; the clock's
    // nanoseconds reach only about 1678 to 2262, so dates beyond (a server's
    // "9999-12-31" meaning "never") read as the clock's earliest or latest time.
    const sys_seconds utc = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - offset;
    constexpr auto latest = duration_cast<seconds>(system_clock::duration::max()) - seconds(1);
    if (utc.time_since_epoch() > latest)
        return system_clock::time_point::max();
    if (utc.time_since_epoch() < -latest)
        return system_clock::time_point::min();
    return time_point_cast<system_clock::duration>(utc) + duration_cast<system_clock::duration>(fraction);
}

std::optional<std::string> formatISO8601(system_clock::time_point date, bool withMilliseconds)
{
    const auto milliseconds = floor<std::chrono::milliseconds>(date);
    const auto day = floor<days>(milliseconds);
    const year_month_day ymd(day);
    const hh_mm_ss time(milliseconds - day);
    const int year = static_cast<int>(ymd.year());
    if (year < 0 || year > 9999)
        return std::nullopt;
    char buffer[40];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", year,
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    if (withMilliseconds)
        length += std::snprintf(
            buffer + length, sizeof buffer - length, ".%03d", static_cast<int>(time.subseconds().count()));
    return std::string(buffer, static_cast<std::size_t>(length)) + "Z";
}

std::optional<double> number(const boost::json::value& json)
{
    switch (json.kind()) {
    case boost::json::kind::double_:
        return json.get_double();
    case boost::json::kind::int64:
        return static_cast<double>(json.get_int64());
    case boost::json::kind::uint64:
        return static_cast<double>(json.get_uint64());
    default:
        return std::nullopt;
    }
}

// Whole units and the fraction apart, so whole numbers stay exact. The fraction
// (exact: a double less its floor) is rounded to the nearest nanosecond, so that a
// date written and read again is the same date.
template <typename Unit> system_clock::time_point fromUnits(double value, std::chrono::seconds origin)
{
    // The origin is added in whole units, before the conversion to the clock's
    // nanoseconds (the caller checked that the sum is in the clock's range).
    const double whole = std::floor(value);
    const auto fraction
        = std::chrono::round<system_clock::duration>(duration<double, typename Unit::period>(value - whole));
    const Unit total = Unit(static_cast<std::int64_t>(whole)) + duration_cast<Unit>(origin);
    return system_clock::time_point(duration_cast<system_clock::duration>(total) + fraction);
}

// The date in units since the origin, rounded once: whole units are exact in a double
// (the clock spans less than 2^53 milliseconds), only the fraction is not.
template <typename Unit> double toUnits(system_clock::time_point date, std::chrono::seconds origin)
{
    // Truncated towards zero, so the whole units stay within the clock's range.
    const auto since = date.time_since_epoch();
    const auto whole = duration_cast<Unit>(since);
    const auto rest = duration<double, typename Unit::period>(since - duration_cast<system_clock::duration>(whole));
    return static_cast<double>(whole.count() - duration_cast<Unit>(origin).count()) + rest.count();
}

} // namespace

bool decodeDate(const boost::json::value& json, system_clock::time_point& out, Decoder& decoder)
{
    switch (decoder.options().dates) {
    case DateStrategy::iso8601:
    case DateStrategy::iso8601WithFractionalSeconds: {
        const auto* text = json.if_string();
        if (!text)
            return decoder.typeMismatch("a date text", json);
        const auto date = parseISO8601(detail::view(*text));
        if (!date)
            return decoder.dataCorrupted("Expected date string to be ISO8601-formatted.");
        out = *date;
        return true;
    }
    case DateStrategy::secondsSinceReferenceDate:
    case DateStrategy::secondsSince1970:
    case DateStrategy::millisecondsSince1970: {
        const auto value = number(json);
        if (!value)
            return decoder.typeMismatch("a number", json);
        // Beyond about 292 years from 1970 the clock's nanoseconds overflow.
        const double limit = 9.2e9;
        const auto strategy = decoder.options().dates;
        const bool inMilliseconds = strategy == DateStrategy::millisecondsSince1970;
        const auto origin
            = strategy == DateStrategy::secondsSinceReferenceDate ? referenceDateOffset : std::chrono::seconds{0};
        // The limit applies to the time since 1970, origin included.
        const double secondsValue = (inMilliseconds ? *value / 1000 : *value) + static_cast<double>(origin.count());
        if (!std::isfinite(secondsValue) || std::fabs(secondsValue) > limit)
            return decoder.dataCorrupted("The date is out of range.");
        if (inMilliseconds)
            out = fromUnits<std::chrono::milliseconds>(*value, std::chrono::seconds{0});
        else
            out = fromUnits<std::chrono::seconds>(*value, origin);
        return true;
    }
    }
    return decoder.dataCorrupted("Unknown date strategy.");
}

bool encodeDate(system_clock::time_point date, boost::json::value& out, Encoder& encoder)
{
    switch (encoder.options().dates) {
    case DateStrategy::iso8601:
    case DateStrategy::iso8601WithFractionalSeconds: {
        const auto text = formatISO8601(date, encoder.options().dates == DateStrategy::iso8601WithFractionalSeconds);
        if (!text)
            return encoder.invalidValue("The date is outside the years 0 to 9999.");
        out.emplace_string().assign(detail::jsonView(*text));
        return true;
    }
    case DateStrategy::secondsSinceReferenceDate:
        out.emplace_double() = toUnits<std::chrono::seconds>(date, referenceDateOffset);
        return true;
    case DateStrategy::secondsSince1970:
        out.emplace_double() = toUnits<std::chrono::seconds>(date, std::chrono::seconds{0});
        return true;
    case DateStrategy::millisecondsSince1970:
        out.emplace_double() = toUnits<std::chrono::milliseconds>(date, std::chrono::seconds{0});
        return true;
    }
    return encoder.invalidValue("Unknown date strategy.");
}

// ---- Base64

bool Base64::decodeBytes(const boost::json::value& json, std::string& out, Decoder& decoder)
{
    const auto* text = json.if_string();
    if (!text)
        return decoder.typeMismatch("a Base64 text", json);
    if (!base64Decode(detail::view(*text), out))
        return decoder.dataCorrupted("Encountered data that is not valid Base64.");
    return true;
}

void Base64::encodeBytes(std::string_view bytes, boost::json::value& out)
{
    out.emplace_string().assign(detail::jsonView(base64Encoded(bytes)));
}

} // namespace foundation::coding
