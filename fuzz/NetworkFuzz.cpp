// What the HTTP client reads from the network, picked by the first byte ('0' to '3'):
//   0  a response body as JSON and mapped to values (the first line is the key path, none when
//      empty; the rest is the body): mapped values write and read back the same;
//   1  the log and debug texts of a response whose request and answer carry the body: valid
//      UTF-8, and no value of a secret key shows when the body is JSON;
//   2  header lines of an answer, as the transfer delivers them: only valid fields are kept,
//      and the response joins fields named alike;
//   3  a URL (the first line) and a query set on it (the rest): every URL made reads back as
//      itself, and the query set is the query read.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>

#include "foundation/json/JSON.h"
#include "foundation/network/HTTPHeader.h"
#include "foundation/network/HTTPURLResponse.h"
#include "foundation/network/LogSettings.h"
#include "foundation/network/Response.h"
#include "foundation/network/ResponseDecoding.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"

namespace {

using namespace foundation::network;

// A small record, as a client maps one from an answer.
struct Item {
    std::string name;
    std::optional<int> count;
    bool operator==(const Item&) const = default;
    static const foundation::coding::RecordCoding<Item>& coding()
    {
        using namespace foundation::coding;
        static const RecordCoding<Item> table(required("name", &Item::name), optional("count", &Item::count));
        return table;
    }
};

template <typename T, typename Equal = std::equal_to<>>
void checkMapped(const Response& response, const std::optional<std::string>& keyPath, Equal equal = {})
{
    for (const bool requiringData : {true, false}) {
        const auto mapped = response.map<T>(keyPath, foundation::coding::DecodeOptions{}, requiringData);
        if (mapped.isFailure())
            continue;
        const auto written = foundation::coding::encode(mapped.value());
        fuzz::check(written.isSuccess(), "a mapped value encodes");
        const auto read = fuzz::checkRoundTrip<T>(written.value(), foundation::coding::DateStrategy::iso8601, equal);
        fuzz::check(read && equal(*read, mapped.value()), "a mapped value reads back the same");
    }
}

void checkBody(fuzz::Input input)
{
    const auto line = input.line();
    const auto keyPath = line.empty() ? std::nullopt : std::optional<std::string>(line);
    const auto body = input.rest();
    const Response response(200, std::vector<std::uint8_t>(body.begin(), body.end()));
    for (const bool requiringData : {true, false}) {
        const auto json = response.jsonObject(requiringData);
        if (json.isFailure())
            continue;
        const auto read = body.empty() ? std::optional<boost::json::value>(nullptr) : foundation::JSON::object(body);
        fuzz::check(read && fuzz::sameJSON(*read, json.value()), "the body's JSON is the JSON read");
    }
    checkMapped<boost::json::value>(response, keyPath, fuzz::sameJSON);
    checkMapped<int>(response, keyPath);
    checkMapped<Item>(response, keyPath);
}

// Sees every member of JSON text, those of repeated keys too, and notes a secret key that holds
// anything but the redacted value.
struct SecretValues {
    static constexpr std::size_t max_object_size = -1;
    static constexpr std::size_t max_array_size = -1;
    static constexpr std::size_t max_key_size = -1;
    static constexpr std::size_t max_string_size = -1;
    using error_code = boost::json::error_code;
    using string_view = boost::json::string_view;

    SecretValues(const std::vector<std::string>& keys, std::string_view redacted)
        : keys(keys)
        , redacted(redacted)
    {
    }

    const std::vector<std::string>& keys;
    std::string_view redacted;
    std::string key;
    std::string text;
    bool secretNext = false;
    bool shown = false;

    bool value(bool isRedacted)
    {
        shown = shown || (secretNext && !isRedacted);
        secretNext = false;
        return true;
    }
    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code&) { return value(false); }
    bool on_array_end(std::size_t, error_code&) { return true; }
    bool on_object_begin(error_code&) { return value(false); }
    bool on_object_end(std::size_t, error_code&) { return true; }
    bool on_string_part(string_view part, std::size_t, error_code&)
    {
        text.append(part);
        return true;
    }
    bool on_string(string_view part, std::size_t, error_code&)
    {
        text.append(part);
        value(text == redacted);
        text.clear();
        return true;
    }
    bool on_key_part(string_view part, std::size_t, error_code&)
    {
        key.append(part);
        return true;
    }
    bool on_key(string_view part, std::size_t, error_code&)
    {
        key.append(part);
        secretNext = std::find(keys.begin(), keys.end(), key) != keys.end();
        key.clear();
        return true;
    }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code&) { return value(false); }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return value(false); }
    bool on_double(double, string_view, error_code&) { return value(false); }
    bool on_bool(bool, error_code&) { return value(false); }
    bool on_null(error_code&) { return value(false); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }
};

// Whether JSON text shows the value of a secret key; text that is no JSON shows none.
bool showsSecret(std::string_view text, const LogSettings& settings)
{
    boost::json::parse_options options;
    options.max_depth = 1024;
    boost::json::basic_parser<SecretValues> parser(
        options, LogSettings::knownSecretBodyKeys(), settings.redactedValue());
    boost::json::error_code error;
    parser.write_some(false, text.data(), text.size(), error);
    return !error && parser.handler().shown;
}

void checkLogTexts(std::string_view body)
{
    const std::vector<std::uint8_t> bytes(body.begin(), body.end());
    const auto& settings = *LogSettings::defaultSettings();
    URLRequest request(*URL::fromString("https://example.com/login"));
    request.setHTTPMethod("POST");
    request.setValue("Bearer abc", "Authorization");
    request.setHTTPBody(bytes);
    const HTTPURLResponse answer(request.url(), 200, {{"Set-Cookie", "id=1"}, {"Content-Type", "application/json"}});
    const Response response(200, bytes, request, answer);

    const auto logText = settings.responseLogText(response);
    const auto debugText = response.debugDescription();
    fuzz::check(platform::isValidUTF8(logText) && platform::isValidUTF8(debugText), "log texts are UTF-8");
    if (!foundation::JSON::object(body))
        return;
    if (const auto shown = settings.shownResponseBody(bytes))
        fuzz::check(!showsSecret(*shown, settings), "a logged response body shows no secret");
    fuzz::check(!showsSecret(settings.shownRequestBodyText(bytes), settings), "a debug request body shows no secret");
}

void checkHeaderLines(std::string_view block)
{
    HTTPHeaderParser parser;
    while (!block.empty()) {
        const auto end = block.find('\n');
        const auto length = end == std::string_view::npos ? block.size() : end + 1;
        parser.addLine(block.substr(0, length));
        block.remove_prefix(length);
    }
    for (const auto& field : parser.fields())
        fuzz::check(isValidHeaderField(field.name, field.value), "only valid fields are kept");
    const auto response = parser.response(std::nullopt);
    fuzz::check(response.has_value() == parser.statusCode().has_value(), "a status line makes a response");
    if (!response)
        return;
    fuzz::check(response->statusCode() >= 0 && response->statusCode() <= 999, "a status code has three digits");
    const auto& fields = response->allHeaderFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fuzz::check(response->value(fields[i].name) == fields[i].value, "a field is found by its name");
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            fuzz::check(!headerNamesEqual(fields[i].name, fields[j].name), "fields named alike are joined");
    }
}

void checkURL(const URL& url)
{
    fuzz::check(URL::fromString(url.absoluteString()) == url, "a URL reads back as itself");
}

// The text with the hexadecimal digits of its escapes in lower case: the parser writes them
// so, and "%7C" and "%7c" are the same escape.
std::string escapesInLowerCase(std::string_view text)
{
    std::string lowered(text);
    for (std::size_t at = lowered.find('%'); at != std::string::npos; at = lowered.find('%', at + 1)) {
        for (std::size_t digit = at + 1; digit < std::min(at + 3, lowered.size()); ++digit)
            lowered[digit] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[digit])));
    }
    return lowered;
}

void checkURLs(fuzz::Input input)
{
    const auto url = URL::fromString(input.line());
    if (!url)
        return;
    checkURL(*url);
    const auto query = input.rest();
    const auto changed = url->settingPercentEncodedQuery(query);
    if (!changed)
        return;
    checkURL(*changed);
    const auto read = changed->percentEncodedQuery();
    fuzz::check(query.empty() ? !read : read && escapesInLowerCase(*read) == escapesInLowerCase(query),
        "the query set is the query read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    switch (input.byte() % 4) {
    case 0:
        checkBody(input);
        break;
    case 1:
        checkLogTexts(input.rest());
        break;
    case 2:
        checkHeaderLines(input.rest());
        break;
    case 3:
        checkURLs(input);
        break;
    }
    return 0;
}
