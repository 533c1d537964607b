#include <gtest/gtest.h>

#include <mutex>

#include "foundation/network/Log.h"
#include "foundation/network/LogSettings.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/Response.h"

using namespace foundation;
using namespace foundation::network;
using Options = LogSettings::LogOptions;

namespace {

TransactionMetrics lookupOnly(double start, double end)
{
    TransactionMetrics timings;
    timings.domainLookupStart = start;
    timings.domainLookupEnd = end;
    return timings;
}

class RecordingLogger final : public Logger {
public:
    void log(const LogEntry& entry) override { entries.push_back(entry); }
    std::vector<LogEntry> entries;
};

// Captures what OSLogger writes while alive.
class SystemLogCapture {
public:
    SystemLogCapture()
    {
        previous_ = OSLogger::setWriter([this](const OSLogger::SystemLogLine& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~SystemLogCapture() { OSLogger::setWriter(previous_); }
    std::vector<OSLogger::SystemLogLine> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<OSLogger::SystemLogLine> lines_;
    OSLogger::Writer previous_;
};

std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

LogSettings settings(Options options, std::vector<std::string> requestHeaders = {},
    std::vector<std::string> requestBody = {}, std::vector<std::string> responseHeaders = {},
    std::vector<std::string> responseBody = {}, MetricsDescription metrics = MetricsDescription::compact)
{
    return LogSettings(true, metrics, "***", options, std::move(requestHeaders), std::move(requestBody),
        std::move(responseHeaders), std::move(responseBody));
}

URLRequest postRequest(std::string_view body)
{
    URLRequest request(*URL::fromString("https://h/p"));
    request.setHTTPMethod("POST");
    request.setHTTPBody(bytes(body));
    return request;
}

} // namespace

TEST(LogSettings, DefaultsAndDescription)
{
    const auto& defaults = *LogSettings::defaultSettings();
    EXPECT_EQ(&defaults, LogSettings::defaultSettings().get());
    EXPECT_EQ(defaults.logOptions().rawValue, 127);
    EXPECT_TRUE(defaults.shouldAllowLogging());
    EXPECT_TRUE(defaults.redactsKnownSecrets());
    EXPECT_EQ(defaults.description(),
        "<shouldAllowLogging: true,\n metricsDescription: compact,\n redactedValue: ,\n logOptions: "
        "LogOptions(rawValue: 127),\n redactedRequestHeaderKeys: [],\n redactedRequestBodyKeys: [],\n "
        "redactedResponseHeaderKeys: [],\n redactedResponseBodyKeys: []>");
    EXPECT_EQ(settings(Options::requestLine, {"A", "B"}).description().find("redactedRequestHeaderKeys: [\"A\", \"B\"]")
            != std::string::npos,
        true);
}

TEST(LogSettings, OptionsAreASetOfBits)
{
    EXPECT_EQ((Options{Options::requestLine, Options::requestLine, Options::requestHeaders}).rawValue, 3);
    EXPECT_EQ((Options::all - Options::responseBody).rawValue, 95);
    EXPECT_EQ((Options::linesAndAdditionalHeaders),
        (Options{Options::requestLine, Options::responseRequestLine, Options::additionalHeaders}));
    EXPECT_EQ(Options::responseLineAndAdditionalHeaders.rawValue, 72);
    EXPECT_EQ((Options::requestLine | Options::requestBody).rawValue, 5);
    EXPECT_EQ((Options::all & Options::requestBody).rawValue, 4);
    EXPECT_EQ((Options::linesAndAdditionalHeaders ^ Options::responseLineAndAdditionalHeaders).rawValue, 1);
    EXPECT_TRUE(Options().isEmpty());

    Options options{Options::requestLine};
    EXPECT_TRUE(options.insert(Options::requestHeaders).first);
    EXPECT_FALSE(options.insert(Options::requestLine).first);
    EXPECT_EQ(options.remove(Options::requestLine), Options::requestLine);
    EXPECT_EQ(options.remove(Options::requestLine), std::nullopt);
    EXPECT_TRUE(Options::all.contains(Options::responseHeaders));
    EXPECT_FALSE(options.isSuperset(Options{Options::requestHeaders, Options::requestBody}));
}

TEST(NetworkLog, EntriesLevelsAndTheSystemLog)
{
    EXPECT_EQ(fromRawValue<LogLevel>(16), LogLevel::error);
    EXPECT_EQ(fromRawValue<LogLevel>(3), std::nullopt);
    EXPECT_EQ(rawValue(LogLevel::fault), 17);

    RecordingLogger recorder;
    Log::debug("quiet", recorder, "default", false);
    EXPECT_TRUE(recorder.entries.empty());
    Log::error("loud", recorder);
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].level, LogLevel::error);
    EXPECT_EQ(recorder.entries[0].category, "default");
    EXPECT_NE(recorder.entries[0].file.find("LoggingTests.cpp"), std::string::npos);
    EXPECT_GT(recorder.entries[0].line, 0);

    SystemLogCapture capture;
    OSLogger logger;
    for (auto level : {LogLevel::default_, LogLevel::info, LogLevel::debug, LogLevel::fault})
        logger.log({"dropped", "default", level, "f", "g", 1});
    EXPECT_TRUE(capture.lines().empty());
    logger.log({"it failed", "cat", LogLevel::error, "f", "g", 1});
    ASSERT_EQ(capture.lines().size(), 1u);
    const auto line = capture.lines()[0];
    EXPECT_EQ(line.subsystem, "com.vastel.TolvarNetwork");
    EXPECT_EQ(line.category, "cat");
    EXPECT_TRUE(line.text.starts_with("["));
    EXPECT_TRUE(line.text.ends_with("] it failed \n"));
}

TEST(LogSettings, BodiesAreRedactedAtEveryDepth)
{
    const auto request = postRequest(
        R"({"device":{"serialNumber":"S1","model":"M"},"members":[{"serialNumber":"S2"}],"secret":{"a":1}})");
    EXPECT_EQ(settings(Options::requestBody, {}, {"serialNumber", "secret"}).requestLogText(request, std::nullopt),
        "\r\n[Request Body]\n{\n  \"device\" : {\n    \"serialNumber\" : \"***\",\n    \"model\" : \"M\"\n  },\n"
        "  \"members\" : [\n    {\n      \"serialNumber\" : \"***\"\n    }\n  ],\n  \"secret\" : \"***\"\n}");

    // Keys match exactly; known secret keys are hidden unless switched off.
    const auto tokens = postRequest(R"({"Token":"a","qvxToken":"b"})");
    EXPECT_EQ(settings(Options::requestBody).requestLogText(tokens, std::nullopt),
        "\r\n[Request Body]\n{\n  \"Token\" : \"a\",\n  \"qvxToken\" : \"***\"\n}");
    const LogSettings open(true, MetricsDescription::none, "-", Options::requestBody, {}, {}, {}, {}, false);
    EXPECT_EQ(open.requestLogText(tokens, std::nullopt),
        "\r\n[Request Body]\n{\n  \"Token\" : \"a\",\n  \"qvxToken\" : \"b\"\n}");

    // Not JSON: no section; a lone number: the title alone.
    EXPECT_EQ(settings(Options::all).requestLogText(postRequest("a=1"), std::nullopt),
        "\r\n[Request:] POST https://h/p\n[Request Headers]\n[Additional Headers]");
    EXPECT_EQ(settings(Options::requestBody).requestLogText(postRequest("42"), std::nullopt), "\r\n[Request Body]");
}

TEST(LogSettings, DebugBodiesShowNoSecretOfARepeatedKey)
{
    const auto& defaults = *LogSettings::defaultSettings();
    // The reading keeps the last value, already the redacted one; the first must not show.
    EXPECT_EQ(defaults.shownRequestBodyText(bytes(R"({"password":"p1","password":""})")), R"({"password":""})");
    // A secret inside a member named twice is not in the reading, which keeps the later member.
    EXPECT_EQ(defaults.shownRequestBodyText(bytes(R"({"p":[{"token":"t1"}],"p":[]})")).find("t1"), std::string::npos);
    // Without a key to redact, the body shows as it is.
    EXPECT_EQ(defaults.shownRequestBodyText(bytes(R"({ "a" : 1 })")), R"({ "a" : 1 })");
    EXPECT_EQ(defaults.shownRequestBodyText(bytes(R"({"a":"x\"y","b":["\\"]})")), R"({"a":"x\"y","b":["\\"]})");
}

TEST(LogSettings, HeaderNamesAreRedactedWhateverTheirCase)
{
    auto request = postRequest("");
    request.setValue("v1", "x-device-key");
    request.setValue("v2", "Accept");
    request.setValue("Bearer t", "AUTHORIZATION");
    EXPECT_EQ(settings(Options::requestHeaders | Options::additionalHeaders, {"X-Device-Key"})
                  .requestLogText(request, std::vector<HTTPHeaderField>{{"X-DEVICE-KEY", "v3"}, {"B", "v4"}}),
        "\r\n[Request Headers]\n\tx-device-key: ***\n\tAccept: v2\n\tAUTHORIZATION: ***\n[Additional Headers]\n"
        "\tX-DEVICE-KEY: ***\n\tB: v4");

    const HTTPURLResponse answer(URL::fromString("https://h/p"), 201,
        {{"Set-Cookie", "a=1"}, {"x-trace", "t"}, {"X-Trace", "u"}, {"Etag", "e"}});
    const Response response(
        201, bytes(R"({"password":"p","ok":true})"), postRequest("x"), answer, Metrics(lookupOnly(0, 0.25), 1.5));
    EXPECT_EQ(settings(Options::all, {}, {}, {"X-TRACE"}).responseLogText(response),
        "\r\n[Request:] POST https://h/p\n[Status Code:] 201\n[Response Headers]\n\tSet-Cookie: ***\n"
        "\tx-trace: ***\n\tEtag: e\n[Response Data]\n{\n  \"password\" : \"***\",\n  \"ok\" : true\n}\n"
        "[METRICS]\n[Total TimeInterval] :: 1.5000");
    EXPECT_EQ(
        settings(Options::responseHeaders, {}, {}, {}, {}, MetricsDescription::detailed).responseLogText(response),
        "\r\n[Status Code:] 201\n[Response Headers]\n\tSet-Cookie: ***\n\tx-trace: t, u\n\tEtag: e\n[METRICS]\n"
        "[Domain Lookup TimeInterval] :: 0.2500\n[TCP Connection TimeInterval] :: \n"
        "[Security Handshake TimeInterval] :: \n[Request Resource TimeInterval] :: \n[Response TimeInterval] :: \n"
        "[Total TimeInterval] :: 1.5000");
    EXPECT_EQ(settings(Options(), {}, {}, {}, {}, MetricsDescription::none).responseLogText(response),
        "\r\n[Status Code:] 201");
    // Without metrics nothing is added, whatever the choice; without an HTTP response no status line.
    EXPECT_EQ(
        settings(Options(), {}, {}, {}, {}, MetricsDescription::detailed).responseLogText(Response(200, {})), "\r");
}

// Addresses in logs: no user information, no query value (signed download addresses carry their
// signature there, sign-on redirects their ticket), the names kept.
TEST(LogSettings, AddressesShowNoUserInformationNorQueryValues)
{
    struct Case {
        const char* address;
        const char* shown;
    };
    const Case cases[] = {
        {"https://h/p", "https://h/p"},
        {"https://user:pass@h:8443/p?a=1", "https://h:8443/p?a=<redacted>"},
        {"https://h/pkg.zip?Expires=1&Signature=abc%2F&Key-Pair-Id=K",
            "https://h/pkg.zip?Expires=<redacted>&Signature=<redacted>&Key-Pair-Id=<redacted>"},
        {"https://h/cb?ticket=ST-1#state=s", "https://h/cb?ticket=<redacted>#<redacted>"},
        {"https://h/p?signature", "https://h/p?<redacted>"},
        {"https://h/p?a=&&b=2", "https://h/p?a=<redacted>&&b=<redacted>"},
        {"https://h/p?", "https://h/p?"},
        {"https://a@b@h/p", "https://h/p"},
        {"https://h/a@b?x=1", "https://h/a@b?x=<redacted>"},
        {"not an address?token=t", "not an address?token=<redacted>"},
        {"signkit:/index.html#/home", "signkit:/index.html#<redacted>"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactedURLText(c.address), c.shown) << c.address;

    // A request as the client logs it, before it goes and with its answer.
    URLRequest request(*URL::fromString("https://user:pw@h/p?sig=s3cret&n=1"));
    request.setHTTPMethod("GET");
    EXPECT_EQ(settings(Options::requestLine).requestLogText(request, std::nullopt),
        "\r\n[Request:] GET https://h/p?sig=***&n=***");
    EXPECT_EQ(
        request.logDescription(), "[Url]: https://h/p?sig=<redacted>&n=<redacted>\n[Method]: GET\n[Headers]:\nnil");
    const Response response(200, {}, request, std::nullopt, std::nullopt);
    const auto answer
        = settings(Options::responseRequestLine, {}, {}, {}, {}, MetricsDescription::none).responseLogText(response);
    EXPECT_EQ(answer.find("s3cret"), std::string::npos) << answer;
    EXPECT_EQ(response.debugDescription().find("s3cret"), std::string::npos);
    EXPECT_EQ(response.debugDescription().find("pw@"), std::string::npos);
}

// The sign-on answer's ticket is a secret wherever it appears in a body.
TEST(LogSettings, TheSignOnTicketIsRedacted)
{
    const auto& defaults = *LogSettings::defaultSettings();
    const auto body = bytes(R"({"serviceTicket":"ST-12345","userName":"staff","authServiceTicket":"ST-6789"})");
    const auto shown = defaults.shownResponseBody(body).value_or("");
    EXPECT_EQ(shown.find("ST-12345"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ST-6789"), std::string::npos) << shown;
    EXPECT_NE(shown.find("staff"), std::string::npos) << shown;
    EXPECT_EQ(defaults.shownRequestBodyText(body).find("ST-"), std::string::npos);
}

TEST(Metrics, IntervalsAndTexts)
{
    TransactionMetrics timings;
    timings.domainLookupStart = 1;
    timings.domainLookupEnd = 1.5;
    timings.connectEnd = 2;
    timings.secureConnectionStart = 3;
    timings.secureConnectionEnd = 2.5;
    timings.requestStart = 4;
    timings.requestEnd = 4.00004;
    timings.responseStart = 5;
    timings.responseEnd = 6;
    const Metrics metrics(timings, 12.34567);
    EXPECT_EQ(metrics.domainLookupTimeInterval, 0.5);
    EXPECT_EQ(metrics.tcpConnectionTimeInterval, std::nullopt);
    EXPECT_EQ(metrics.tlsSecurityHandshakeTimeInterval, -0.5);
    EXPECT_EQ(metrics.description(), "[METRICS]\n[Total TimeInterval] :: 12.3457");
    EXPECT_EQ(metrics.detailedDescription(),
        "[METRICS]\n[Domain Lookup TimeInterval] :: 0.5000\n[TCP Connection TimeInterval] :: \n"
        "[Security Handshake TimeInterval] :: -0.5000\n[Request Resource TimeInterval] :: 0.0000\n"
        "[Response TimeInterval] :: 1.0000\n[Total TimeInterval] :: 12.3457");
}
