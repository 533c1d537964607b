// The system-log, entry-list and log-platform appenders.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <syslog.h>
#include <thread>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "foundation/locks/UnfairLock.h"
#include "foundation/logging/ConfigurationCoding.h"
#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/OSLogAppender.h"
#include "foundation/logging/SplunkAppender.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using namespace foundation::logging;
using namespace logtest;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

const system_clock::time_point may1st = sys_days{2024y / May / 1} + 13h + 45min + 12s + 345ms;

// A system log that records what it is given and records only the types it is told to.
class RecordingSystemLog final : public SystemLog {
public:
    struct Line {
        std::string subsystem;
        std::string category;
        Type type;
        std::string text;
    };

    bool isEnabled(const Handle&, Type type) override { return !disabled.contains(type); }
    void write(const Handle& handle, Type type, std::string_view text) override
    {
        lines.push_back({handle.subsystem, handle.category, type, std::string(text)});
    }

    std::set<Type> disabled;
    std::vector<Line> lines;
};

struct ScopedSystemLog {
    std::shared_ptr<RecordingSystemLog> log = std::make_shared<RecordingSystemLog>();
    std::shared_ptr<SystemLog> previous = SystemLog::setCurrent(log);
    ~ScopedSystemLog() { SystemLog::setCurrent(previous); }
};

class CountingFormatter final : public EntryFormatter {
public:
    std::string stringForEntry(const EntryPtr& entry) override
    {
        ++calls;
        return "counted " + entry->message();
    }
    int calls = 0;
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(OSLogAppender, LevelsAndForcedEntriesChooseTheType)
{
    using Type = SystemLog::Type;
    struct Case {
        Level level;
        bool forced;
        Type type;
    };
    const Case cases[] = {{Level::trace, true, Type::defaultType}, {Level::fatal, true, Type::defaultType},
        {Level::trace, false, Type::debug}, {Level::verbose, false, Type::debug}, {Level::debug, false, Type::debug},
        {Level::info, false, Type::info}, {Level::warning, false, Type::error}, {Level::error, false, Type::error},
        {Level::fatal, false, Type::fault}};
    ScopedSystemLog system;
    OSLogAppender appender(nullptr, "com.example.kiosk");
    for (const auto& testCase : cases) {
        appender.append(makeEntry(testCase.level, "m", may1st, testCase.forced), nullptr);
    }
    ASSERT_EQ(system.log->lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(system.log->lines[i].type, cases[i].type) << i;
    }
    // A subsystem without a category uses the empty category; no subsystem the default handle.
    EXPECT_EQ(system.log->lines[0].subsystem, "com.example.kiosk");
    EXPECT_EQ(system.log->lines[0].category, "");
    OSLogAppender(nullptr, "", "ignored").append(makeEntry(Level::info, "m"), nullptr);
    EXPECT_EQ(system.log->lines.back().subsystem, "");
    OSLogAppender(nullptr, "sub", "cat").append(makeEntry(Level::info, "m"), nullptr);
    EXPECT_EQ(system.log->lines.back().category, "cat");
}

TEST(OSLogAppender, FormatsOnlyWhatTheSystemLogRecords)
{
    ScopedSystemLog system;
    system.log->disabled = {SystemLog::Type::debug};
    auto own = std::make_shared<CountingFormatter>();
    auto fallback = std::make_shared<PrefixFormatter>("default: ");
    OSLogAppender appender(own);
    appender.append(makeEntry(Level::debug, "hidden"), fallback);
    EXPECT_EQ(own->calls, 0);
    EXPECT_TRUE(system.log->lines.empty());
    appender.append(makeEntry(Level::info, "shown"), fallback);
    OSLogAppender(nullptr).append(makeEntry(Level::info, "shown"), fallback);
    OSLogAppender(nullptr).append(makeEntry(Level::info, "bare"), nullptr);
    ASSERT_EQ(system.log->lines.size(), 3u);
    EXPECT_EQ(system.log->lines[0].text, "counted shown");
    EXPECT_EQ(system.log->lines[1].text, "default: shown");
    EXPECT_EQ(system.log->lines[2].text, "bare");
}

TEST(OSLogAppender, SyslogRecordsWhatTheProcessMaskLetsThrough)
{
    SyslogSystemLog log;
    int previous = ::setlogmask(LOG_UPTO(LOG_INFO));
    EXPECT_TRUE(log.isEnabled({}, SystemLog::Type::fault));
    EXPECT_TRUE(log.isEnabled({}, SystemLog::Type::info));
    EXPECT_FALSE(log.isEnabled({}, SystemLog::Type::debug));
    ::setlogmask(previous);
}

TEST(EntryListAppender, KeepsCopiesOfTheNewestEntries)
{
    auto own = std::make_shared<PrefixFormatter>("own ");
    auto fallback = std::make_shared<PrefixFormatter>("default ");
    EntryListAppender limited(nullptr, 3);
    std::vector<EntryPtr> entries;
    for (std::string message : {"A", "B", "C", "D"}) {
        entries.push_back(makeEntry(Level::info, message));
        limited.append(entries.back(), fallback);
    }
    auto kept = limited.currentEntries();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]->message() + kept[1]->message() + kept[2]->message(), "BCD");
    // A copy with equal context, carrying the formatter a reader may use.
    EXPECT_NE(static_cast<const Entry*>(kept[2].get()), entries[3].get());
    EXPECT_EQ(kept[2]->context().line, entries[3]->context().line);
    EXPECT_EQ(kept[2]->formatter(), fallback);
    limited.append(makeEntry(Level::info, "E"), fallback);
    EXPECT_EQ(kept.size(), 3u) << "a returned list does not change";

    EntryListAppender unlimited(own);
    for (int i = 0; i < 50; ++i) {
        unlimited.append(makeEntry(Level::info, "x"), fallback);
    }
    EXPECT_EQ(unlimited.currentEntries().size(), 50u);
    EXPECT_EQ(unlimited.currentEntries()[0]->formatter(), own);
    EntryListAppender none(nullptr, 0);
    none.append(makeEntry(Level::info, "x"), nullptr);
    EXPECT_TRUE(none.currentEntries().empty());
    EntryListAppender bare;
    bare.append(makeEntry(Level::info, "x"), nullptr);
    EXPECT_EQ(bare.currentEntries()[0]->formatter(), nullptr);
}

TEST(EntryListAppender, ThreadsAppendAndReadAtOnce)
{
    auto appender = std::make_shared<EntryListAppender>(nullptr, 100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                appender->append(makeEntry(Level::info, std::to_string(i)), nullptr);
                EXPECT_LE(appender->currentEntries().size(), 100u);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(appender->currentEntries().size(), 100u);
}

TEST(SplunkEntryFormatter, WritesOneCompactObjectWithTimeFirst)
{
    SplunkEntryFormatter formatter;
    auto entry = std::make_shared<const SplunkEntry>(
        "Kiosk", Context{may1st, Level::info, false, "F", "f()", 1, 1}, "started");
    EXPECT_EQ(formatter.stringForEntry(entry),
        R"({"time":"2024-05-01T13:45:12Z","msg":"started","app":"Kiosk","level":"info"})");
    auto tricky = std::make_shared<const SplunkEntry>(
        "A/B", Context{may1st, Level::fatal, false, "F", "f()", 1, 1}, "path /a/b \"q\"\n\x01");
    auto line = formatter.stringForEntry(tricky);
    EXPECT_EQ(
        line, R"({"time":"2024-05-01T13:45:12Z","msg":"path \/a\/b \"q\"\n\u0001","app":"A\/B","level":"fatal"})");
    auto parsed = boost::json::parse(line).as_object();
    EXPECT_EQ(parsed.at("msg").as_string(), "path /a/b \"q\"\n\x01");
}

TEST(SplunkEntryFormatter, PlainEntryGivesTheReplacementLineAndOneWarning)
{
    IsolatedLogging logging;
    auto list = std::make_shared<EntryListAppender>();
    logging.manager->updateLogger(LogName::root(), Configuration::make(Level::trace, {list}), MutexPolicy::none());
    SplunkEntryFormatter formatter;
    EXPECT_EQ(formatter.stringForEntry(makeEntry(Level::info, "plain")),
        R"({"msg": "Log line suppressed; invalid entry data.", "level": "Error"})");
    ASSERT_EQ(list->currentEntries().size(), 1u);
    const auto& warning = *list->currentEntries()[0];
    EXPECT_EQ(warning.message(), "Expected `entry` to be an instance of `SplunkEntry`.");
    EXPECT_EQ(warning.context().level, Level::warning);
    EXPECT_EQ(warning.context().file, "SplunkEntryFormatter");
    EXPECT_EQ(warning.context().function, "stringForEntry(_:)");
    EXPECT_EQ(warning.context().line, 47);
}

TEST(SplunkEntryFormatter, ALoggerFormattingItsOwnWarningsStops)
{
    struct Case {
        const char* name;
        MutexPolicy policy;
    };
    const Case cases[]
        = {{"default", MutexPolicy::defaultPolicy()}, {"lock", MutexPolicy::lock(std::make_shared<std::mutex>())},
            {"sync queue",
                MutexPolicy::dispatchQueue(platform::DispatchQueue::serial("sync"), MutexPolicy::ExecutionMode::sync)},
            {"none", MutexPolicy::none()}};
    for (const auto& testCase : cases) {
        IsolatedLogging logging;
        auto console = std::make_shared<ConsoleAppender>(std::make_shared<SplunkEntryFormatter>(), true);
        auto list = std::make_shared<EntryListAppender>();
        logging.manager->updateLogger(
            LogName::root(), Configuration::make(Level::trace, {console, list}), testCase.policy);
        Log::info("plain");
        // The entry and one warning about it, whose own line warns no more.
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
            flushLogging();
            return list->currentEntries().size() == 2;
        })) << testCase.name;
        flushLogging();
        platform::DispatchQueue::global(platform::QoS::utility).sync([] {});
        flushLogging();
        EXPECT_EQ(list->currentEntries().size(), 2u) << testCase.name;
        std::string line = R"({"msg": "Log line suppressed; invalid entry data.", "level": "Error"})";
        EXPECT_EQ(logging.console.output.text(), line + "\n" + line + "\n") << testCase.name;
    }
}

TEST(SplunkAppender, FilesReadBackAsJSONArraysAfterEveryWrite)
{
    IsolatedLogging logging;
    testsupport::TempFolder folder{"splunk"};
    platform::ManualClock clock{system_clock::now()};
    platform::ScopedClock scoped(clock);
    auto appender = std::make_shared<SplunkAppender>(folder.path(), "events.json", 120, 2, "Kiosk");
    EXPECT_EQ(appender->formatter() == nullptr, false);
    for (int i = 0; i < 6; ++i) {
        // The logger's default formatter is not used for these lines.
        appender->append(makeEntry(Level::info, "event/" + std::to_string(i)), std::make_shared<PrefixFormatter>("x"));
        clock.advance(1ms);
        auto current = *appender->fileAppender()->currentFile();
        auto array = boost::json::parse(readFile(current)).as_array();
        EXPECT_EQ(array.back().as_object().at("msg").as_string(), "event/" + std::to_string(i));
        EXPECT_EQ(array.back().as_object().at("app").as_string(), "Kiosk");
    }
    // The size and count limits are the file appender's.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
    const auto& settings = appender->fileAppender()->settings();
    EXPECT_EQ(settings.filePrefix, "[");
    EXPECT_EQ(settings.entryDelimiter, ",");
    EXPECT_EQ(settings.fileSuffix, "]");
    EXPECT_EQ(settings.fileProtection, "NSFileProtectionCompleteUntilFirstUserAuthentication");
    EXPECT_EQ(logging.reports->count(), 0u);
}

TEST(SplunkAppender, EntriesReadAndWriteTheirJSON)
{
    auto whole = floor<seconds>(may1st);
    SplunkEntry entry("Kiosk", Context{whole, Level::error, true, "F", "f()", 3, 9}, "m");
    auto text = encodeSplunkEntry(entry);
    ASSERT_TRUE(text.isSuccess());
    auto back = decodeSplunkEntry(text.value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value()->appName(), "Kiosk");
    EXPECT_EQ(back.value()->message(), "m");
    EXPECT_EQ(back.value()->context().date, whole);
    EXPECT_EQ(back.value()->context().line, 3);
    EXPECT_TRUE(decodeSplunkEntry(R"({"context": {}, "message": "m"})").isFailure());
}
