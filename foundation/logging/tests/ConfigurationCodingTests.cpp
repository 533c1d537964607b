#include <gtest/gtest.h>

#include <cmath>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/ConfigurationCoding.h"
#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/OSLogAppender.h"
#include "foundation/logging/SplunkAppender.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "testsupport/TempFolder.h"

using namespace foundation::logging;
using namespace logtest;
using Type = AppenderDescription::AppenderType;

namespace {

boost::json::value json(std::string_view text)
{
    return boost::json::parse(text);
}

struct ConfigurationCodingTest : ::testing::Test, IsolatedLogging {
    testsupport::TempFolder folder{"configuration"};
};

constexpr std::string_view workedExample = R"({
    "level": "info",
    "propagateMessages": false,
    "defaultFormatter": {"formatterType": "basic", "formatter": {
        "formatString": "${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${message}",
        "cachingEnabled": true}},
    "appenders": [
        {"appenderType": "console", "appender": {"shouldAppendNewline": true}},
        {"appenderType": "entryList", "appender": {"entryLimit": 100}}]})";

} // namespace

TEST_F(ConfigurationCodingTest, WorkedExampleRoundTrips)
{
    auto read = decodeConfiguration(workedExample);
    ASSERT_TRUE(read.isSuccess()) << read.error().description();
    const auto& configuration = *read.value();
    EXPECT_EQ(configuration.level(), Level::info);
    EXPECT_FALSE(configuration.propagateMessages());
    EXPECT_EQ(configuration.debugging(), Debugging::disabled());
    ASSERT_EQ(configuration.appenders().size(), 2u);
    auto* console = dynamic_cast<ConsoleAppender*>(configuration.appenders()[0].get());
    ASSERT_TRUE(console);
    EXPECT_TRUE(console->shouldAppendNewline());
    EXPECT_FALSE(console->formatter());
    auto* list = dynamic_cast<EntryListAppender*>(configuration.appenders()[1].get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->entryLimit(), 100u);
    auto* formatter = dynamic_cast<BasicEntryFormatter*>(configuration.defaultFormatter().get());
    ASSERT_TRUE(formatter);
    EXPECT_TRUE(formatter->cachesResults());

    auto written = encodeConfiguration(configuration);
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(json(written.value()), json(R"({
        "level": "info",
        "propagateMessages": false,
        "appenders": [
            {"appenderType": "console", "appender": {"shouldAppendNewline": true}},
            {"appenderType": "entryList", "appender": {"entryLimit": 100}}],
        "defaultFormatter": {"formatterType": "basic", "formatter": {
            "formatString": "${DATE(yyyy/MM/dd HH:mm:ss.SSS, GMT)} [${LEVEL(CAPITALIZED)}] ${MESSAGE}",
            "cachingEnabled": true}}})"));
    auto again = decodeConfiguration(written.value());
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(encodeConfiguration(*again.value()).value(), written.value());
    EXPECT_EQ(reports->count(), 0u);
}

TEST_F(ConfigurationCodingTest, BareAndEmptyConfigurations)
{
    auto bare = decodeConfiguration(R"({"level": "info", "propagateMessages": true, "appenders": null})");
    ASSERT_TRUE(bare.isSuccess());
    EXPECT_TRUE(bare.value()->appenders().empty());
    EXPECT_FALSE(bare.value()->defaultFormatter());
    auto empty = decodeConfiguration(R"({"level": "info", "propagateMessages": true, "appenders": []})");
    ASSERT_TRUE(empty.isSuccess());
    // Nothing to write: no "appenders" key; debugging and formatters that cannot be written leave no trace.
    auto configuration
        = Configuration::make(Level::debug, {}, std::make_shared<PrefixFormatter>("x"), true, Debugging::enabled(5));
    auto written = encodeConfiguration(*configuration);
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(json(written.value()), json(R"({"level": "debug", "propagateMessages": true})"));
    auto back = decodeConfiguration(written.value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value()->debugging(), Debugging::disabled());
    EXPECT_FALSE(back.value()->defaultFormatter());
}

TEST_F(ConfigurationCodingTest, EveryFailureIsReportedAtEveryLevelOfNesting)
{
    struct Case {
        std::string_view text;
        std::vector<std::string> files;
    };
    const std::string configuration = "TolvarLogger/Configuration";
    const std::string description = "TolvarLogger/Appenders/AppenderDescription";
    const Case cases[] = {
        {R"({"propagateMessages": true})", {configuration}},
        {R"({"level": "Info", "propagateMessages": true})", {configuration}},
        {R"({"level": "info"})", {configuration}},
        {R"({"level": "info", "propagateMessages": true, "appenders": [
            {"appenderType": "entryList", "appender": {}}, {"appenderType": "Console", "appender": {}}]})",
            {description, configuration}},
        {R"({"level": "info", "propagateMessages": true, "appenders": [
            {"appenderType": "console", "appender": {}}]})",
            {"TolvarLogger/Appenders/ConsoleAppender", description, configuration}},
        {R"({"level": "info", "propagateMessages": true, "appenders": [{"appenderType": "console"}]})",
            {description, configuration}},
        {R"({"level": "info", "propagateMessages": true, "defaultFormatter":
            {"formatterType": "basic", "formatter": {"formatString": "x"}}})",
            {"TolvarLogger/Formatting/BasicEntryFormatter", "TolvarLogger/Formatting/EntryFormatterDescription",
                configuration}},
        {R"({"level": "info", "propagateMessages": true, "defaultFormatter": {"formatterType": "plain"}})",
            {"TolvarLogger/Formatting/EntryFormatterDescription", configuration}},
        {R"({"level": "info", "propagateMessages": true, "appenders": [
            {"appenderType": "entryList", "appender": {"entryLimit": -1}}]})",
            {"TolvarLogger/Appenders/EntryListAppender", description, configuration}},
    };
    for (const auto& testCase : cases) {
        auto before = reports->count();
        auto read = decodeConfiguration(testCase.text);
        EXPECT_TRUE(read.isFailure()) << testCase.text;
        auto files = reports->files();
        EXPECT_EQ(
            std::vector<std::string>(files.begin() + static_cast<std::ptrdiff_t>(before), files.end()), testCase.files)
            << testCase.text;
    }
    auto messages = reports->messages();
    EXPECT_EQ(messages[0], "Failed to decode AppenderDescription.");
    auto nested = decodeConfiguration(cases[4].text);
    EXPECT_EQ(nested.error().codingPath, "appenders[0].appender.shouldAppendNewline");
}

TEST_F(ConfigurationCodingTest, AppenderObjectsOfEveryKind)
{
    struct Case {
        Type type;
        std::string text;
        // Empty: written back as read.
        std::string written;
    };
    auto logs = fileURLText(folder.path() / "logs", true);
    const Case cases[] = {
        {Type::console, R"({"shouldAppendNewline": false, "formatter": {"formatterType": "splunk", "formatter": {}}})",
            ""},
        {Type::entryList, "{}", ""},
        {Type::entryList, R"({"entryLimit": 18446744073709551615})", ""},
        {Type::osLog, "{}", ""},
        {Type::osLog,
            R"({"subsystem": "com.example", "category": "ui", "formatter": {"formatterType": "basic",
            "formatter": {"formatString": "${LEVEL(EMOJI)} ${MESSAGE}", "cachingEnabled": false}}})",
            ""},
        {Type::splunk, R"({"directory": ")" + logs + R"(", "fileName": "events.json", "appName": "Kiosk"})", ""},
        {Type::file,
            R"({"directory": ")" + logs
                + R"(", "fileName": "Console.log", "fileProtection": "p", "maxFileSize": 1048576,
            "maxFileCount": 5, "entryDelimiter": ",", "filePrefix": "[", "fileSuffix": "]",
            "flushDirectory": ")"
                + logs + R"(", "flushInterval": 21600.5})",
            ""},
        // Plain paths are read too and written as URLs.
        {Type::splunk, R"({"directory": "/var/log/kiosk", "fileName": "e", "appName": "A", "maxFileCount": 2})",
            R"({"directory": "file:///var/log/kiosk/", "fileName": "e", "appName": "A", "maxFileCount": 2})"},
    };
    for (const auto& testCase : cases) {
        auto read = decodeAppender(testCase.type, testCase.text);
        ASSERT_TRUE(read.isSuccess()) << testCase.text << ": " << read.error().description();
        auto written = encodeAppender({read.value(), testCase.type});
        ASSERT_TRUE(written.isSuccess()) << testCase.text;
        EXPECT_EQ(json(written.value()), json(testCase.written.empty() ? testCase.text : testCase.written))
            << testCase.text;
    }
    EXPECT_EQ(reports->count(), 0u);

    const std::pair<Type, std::string_view> failures[] = {{Type::console, "{}"}, {Type::entryList, "[]"},
        {Type::entryList, R"({"entryLimit": 1.5})"}, {Type::file, R"({"directory": "relative", "fileName": "x",
        "fileProtection": "p"})"},
        {Type::splunk, R"({"directory": "https://example.com/", "fileName": "x", "appName": "A"})"},
        // A file name never leads out of its folder.
        {Type::splunk, R"({"directory": "/var/log", "fileName": "../../etc/x.json", "appName": "A"})"},
        {Type::file, R"({"directory": "/var/log", "fileName": "..", "fileProtection": "p"})"},
        {Type::osLog, R"({"formatter": {"formatterType": "basic", "formatter": {}}})"}};
    for (const auto& [type, text] : failures) {
        EXPECT_TRUE(decodeAppender(type, text).isFailure()) << text;
    }
}

TEST_F(ConfigurationCodingTest, DescriptionsHoldTheirObjectAndWriteOnlyMatchingClasses)
{
    auto list = std::make_shared<EntryListAppender>(std::make_shared<PrefixFormatter>("x"));
    auto description = list->appenderDescription();
    EXPECT_EQ(description.appender, list);
    // A formatter that cannot describe itself is left out.
    EXPECT_EQ(
        json(encodeAppenderDescription(description).value()), json(R"({"appenderType": "entryList", "appender": {}})"));

    AppenderDescription mismatched{list, Type::console};
    auto written = encodeAppenderDescription(mismatched);
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(json(written.value()), json(R"({"appenderType": "console"})"));
    EXPECT_TRUE(decodeAppenderDescription(written.value()).isFailure());

    auto formatter = std::make_shared<BasicEntryFormatter>("${message}", true);
    auto text = encodeFormatterDescription(formatter->formatterDescription());
    ASSERT_TRUE(text.isSuccess());
    auto back = decodeFormatterDescription(text.value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value().formatterType, EntryFormatterDescription::FormatterType::basic);
    auto entry = makeEntry(Level::info, "same text");
    EXPECT_EQ(back.value().formatter->stringForEntry(entry), formatter->stringForEntry(entry));
}

TEST_F(ConfigurationCodingTest, WritingFailuresAreReportedAtEveryLevel)
{
    FileAppender::Settings settings;
    settings.directory = folder.path();
    settings.fileName = "Console.log";
    settings.flushInterval = std::nan("");
    auto configuration = Configuration::make(Level::info, {FileAppender::make(settings)});
    auto written = encodeConfiguration(*configuration);
    ASSERT_TRUE(written.isFailure());
    EXPECT_EQ(reports->files(),
        (std::vector<std::string>{"TolvarLogger/Appenders/FileAppender", "TolvarLogger/Appenders/AppenderDescription",
            "TolvarLogger/Configuration"}));
    EXPECT_EQ(reports->messages(),
        (std::vector<std::string>{"Failed to encode TolvarLogger.FileAppender.", "Failed to encode AppenderDescription",
            "Failed to encode AppenderDescription."}));
}

TEST_F(ConfigurationCodingTest, EntryListEntriesCarryTheirFormatter)
{
    auto formatter = std::make_shared<BasicEntryFormatter>("${level(uppercase)} ${message}");
    EntryListEntry entry(Context{std::chrono::system_clock::time_point(std::chrono::seconds(1714571112)),
                             Level::warning, false, "File", "f()", 7, 3},
        "careful", formatter);
    auto text = encodeEntryListEntry(entry);
    ASSERT_TRUE(text.isSuccess());
    auto object = json(text.value()).as_object();
    EXPECT_TRUE(object.contains("context"));
    EXPECT_EQ(object.at("formatter").at("formatterType").as_string(), "basic");
    auto back = decodeEntryListEntry(text.value());
    ASSERT_TRUE(back.isSuccess());
    ASSERT_TRUE(back.value()->formatter());
    EXPECT_EQ(back.value()->formatter()->stringForEntry(back.value()), "WARNING careful");
    EXPECT_TRUE(decodeEntryListEntry(R"({"message": "m"})").isFailure());
    EXPECT_EQ(reports->count(), 0u);
}
