#include <gtest/gtest.h>

#include <thread>

#include "foundation/logging/BasicEntryFormatter.h"
#include "foundation/logging/DatePatternFormatter.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "platform/identity/AppIdentity.h"

using namespace foundation::logging;
using namespace logtest;
using namespace std::chrono;

namespace {

// 2024-05-01 13:45:12.345 UTC, a Wednesday.
const system_clock::time_point may1st = sys_days{2024y / May / 1} + 13h + 45min + 12s + 345ms;

platform::AppIdentity identityNamed(std::string identifier, std::string name = "App")
{
    platform::AppIdentity identity;
    identity.bundleIdentifier = std::move(identifier);
    identity.name = std::move(name);
    return identity;
}

std::string format(std::string_view pattern, const EntryPtr& entry)
{
    return BasicEntryFormatter(pattern).stringForEntry(entry);
}

} // namespace

TEST(BasicEntryFormatter, TokensPrintTheEntry)
{
    platform::ScopedAppIdentity identity(identityNamed("com.example.kiosk", "Kiosk"));
    auto entry = makeEntry(Level::info, "Started", may1st);
    struct Case {
        std::string_view format;
        std::string_view expected;
    };
    const Case cases[] = {
        {"", ""},
        {"${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${message}",
            "2024/05/01 13:45:12.345 [Info] Started"},
        {"${date} [${file}.${function}:${line} ${level(emoji)}] ${message}",
            "2024-05-01 13:45:12 [Lifecycle.start():42 \u2139\uFE0F] Started"},
        {"${MESSAGE}|${Message}|${message}", "Started|Started|Started"},
        // Names match exactly: a space, a missing argument or an unknown name stay text.
        {"${message }|${level}|${nosuchtoken}", "${message }|${level}|${nosuchtoken}"},
        {"${level(foo)} ${level(emoji} ${level(UPPERCASE)} ${level(lowercase)}", "Info Info INFO info"},
        {"${bundle(NAME)} ${bundle(x)} ${bundle(identifier)}", "Kiosk com.example.kiosk com.example.kiosk"},
        {"${date(HH:mm:ss, UTC)}", "13:45:12"},
        {"${date(HH:mm, Europe/Berlin)}", "15:45"},
        // The last piece is no zone, so the comma belongs to the pattern.
        {"${date(EEE, d MMM)}", "Wed, 1 May"},
        {"${date(d MMM, yyyy , GMT)}", "1 May, 2024 "},
        // A zone alone leaves an empty pattern, which falls back to the default form.
        {"${date(UTC)}|${datetime}|${DATETIME(HH:mm)}", "2024-05-01 13:45:12|2024-05-01 13:45:12|2024-05-01 13:45:12"},
        {"${date('at' HH 'o''clock')}", "at 13 o'clock"},
        {"${raw(abc)}${raw(${message})", "abc${messag)"},
        {"} ${ ${a${message} x", "} ${ ${a${message} x"},
        {"${forced}/${line}/${thread}", "false/42/7"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(format(testCase.format, entry), testCase.expected) << testCase.format;
    }
    auto forced = makeEntry(Level::trace, "x", may1st, true);
    EXPECT_EQ(format("${forced}", forced), "true");
}

TEST(BasicEntryFormatter, LevelStyles)
{
    const std::array<std::array<std::string_view, 3>, 7> expected{{
        {"Trace", "TRACE", "\U0001F463"},
        {"Verbose", "VERBOSE", "\u2602\uFE0F"},
        {"Debug", "DEBUG", "\U0001F98B"},
        {"Info", "INFO", "\u2139\uFE0F"},
        {"Warning", "WARNING", "\u26A0\uFE0F"},
        {"Error", "ERROR", "\U0001F525"},
        {"Fatal", "FATAL", "\u2620\uFE0F"},
    }};
    for (auto level : allLevels) {
        const auto& row = expected[static_cast<std::size_t>(level)];
        auto entry = makeEntry(level, "m", may1st);
        EXPECT_EQ(format("${level(capitalized)}|${level(uppercase)}|${level(emoji)}|${level(lowercase)}", entry),
            std::string(row[0]) + "|" + std::string(row[1]) + "|" + std::string(row[2]) + "|"
                + std::string(rawValue(level)));
    }
}

TEST(BasicEntryFormatter, TextFormsRebuildAFormatOfTheSameBehaviour)
{
    BasicEntryFormatter application("${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${message}", true);
    EXPECT_EQ(application.formatString(), "${DATE(yyyy/MM/dd HH:mm:ss.SSS, GMT)} [${LEVEL(CAPITALIZED)}] ${MESSAGE}");

    const std::string_view formats[] = {
        "${date(yyyy/MM/dd HH:mm:ss.SSS)} [${level(capitalized)}] ${message}",
        "${date} [${file}.${function}:${line} ${level(emoji)}] ${message} ${thread} ${forced}",
        "${date(EEE, d MMM)} ${date(HH:mm, Europe/Berlin)} ${date(UTC)} ${bundle(name)} ${bundle(identifier)}",
        "plain text ${level(lowercase)}${level(uppercase)}",
    };
    auto entry = makeEntry(Level::warning, "Started", may1st);
    for (auto text : formats) {
        BasicEntryFormatter original(text);
        BasicEntryFormatter reparsed(original.formatString());
        EXPECT_EQ(reparsed.stringForEntry(entry), original.stringForEntry(entry)) << text;
        EXPECT_EQ(reparsed.formatString(), original.formatString());
    }
    EXPECT_EQ(BasicEntryFormatter("${date(HH:mm, UTC)}").formatString(), "${DATE(HH:mm, UTC)}");
}

TEST(BasicEntryFormatter, FastDatePathMatchesICU)
{
    const std::string_view patterns[] = {"yyyy/MM/dd HH:mm:ss.SSS", "y-M-d H:m:s.S", "yy yyy yyyyy", "dd.MM. 'T'HH",
        "ss.SS''", "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"};
    const std::string_view zones[] = {"GMT", "UTC", "Etc/GMT-3", "Europe/Berlin"};
    const system_clock::time_point dates[]
        = {may1st, sys_days{1970y / January / 1} + 0ms, sys_days{1969y / December / 31} + 23h + 59min + 59s + 999ms,
            sys_days{2024y / February / 29} + 1ms, sys_days{1700y / March / 1} + 5h,
            sys_days{2262y / April / 10} + 23h + 59min, may1st + 999us, may1st + 654ms, may1st - 346ms};
    for (auto zone : zones) {
        for (auto pattern : patterns) {
            auto formatter = DatePatternFormatter::make(std::string(pattern), std::string(zone));
            for (auto date : dates) {
                std::string fast;
                EXPECT_TRUE(formatter->append(fast, date));
                EXPECT_EQ(fast, formatter->icuString(date)) << pattern << " in " << zone;
            }
        }
    }
    // What is not a pattern gives no text.
    std::string out;
    EXPECT_FALSE(DatePatternFormatter::make("", "GMT")->append(out, may1st));
    EXPECT_FALSE(DatePatternFormatter::timeZoneIdentifier("HH:mm"));
    EXPECT_FALSE(DatePatternFormatter::timeZoneIdentifier(""));
    EXPECT_EQ(DatePatternFormatter::timeZoneIdentifier("Europe/Berlin"), "Europe/Berlin");
}

TEST(BasicEntryFormatter, CachedTextsAreKeptPerEntryObject)
{
    platform::ScopedAppIdentity identity(identityNamed("first"));
    BasicEntryFormatter formatter("${bundle(identifier)} ${message}", true);
    auto entry = makeEntry(Level::info, "m", may1st);
    auto twin = makeEntry(Level::info, "m", may1st);
    EXPECT_EQ(formatter.stringForEntry(entry), "first m");
    {
        platform::ScopedAppIdentity changed(identityNamed("second"));
        // The same object gives the first text; an equal one is a key of its own.
        EXPECT_EQ(formatter.stringForEntry(entry), "first m");
        EXPECT_EQ(formatter.stringForEntry(twin), "second m");
        EXPECT_EQ(BasicEntryFormatter("${bundle(identifier)}", false).stringForEntry(entry), "second");
    }
}

TEST(BasicEntryFormatter, LeastRecentlyUsedEntryIsEvictedAndAHitProtects)
{
    LRUCache<Entry, std::string> cache(16);
    std::vector<EntryPtr> entries;
    for (int i = 0; i < 17; ++i) {
        entries.push_back(makeEntry(Level::info, std::to_string(i), may1st));
    }
    for (int i = 0; i < 16; ++i) {
        cache.setValue(entries[i]->message(), entries[i]);
    }
    ASSERT_NE(cache.value(entries[0]), nullptr); // protects entry 0
    cache.setValue(entries[16]->message(), entries[16]);
    EXPECT_EQ(cache.count(), 16u);
    EXPECT_NE(cache.value(entries[0]), nullptr);
    EXPECT_EQ(cache.value(entries[1]), nullptr);
    auto keys = cache.keys();
    EXPECT_EQ(keys.front(), entries[0]);
    EXPECT_EQ(keys.back(), entries[2]);

    // Replacing and removing keep the list whole; a limit of 0 keeps nothing.
    cache.setValue(std::string("new"), entries[5]);
    EXPECT_EQ(*cache.value(entries[5]), "new");
    cache.removeValue(entries[5]);
    EXPECT_EQ(cache.value(entries[5]), nullptr);
    EXPECT_EQ(cache.count(), 15u);
    cache.setValue(std::string("back"), entries[1]);
    EXPECT_EQ(cache.count(), 16u);
    EXPECT_EQ(cache.keys().front(), entries[1]);
    LRUCache<Entry, std::string> none(0);
    none.setValue(std::string("x"), entries[0]);
    EXPECT_EQ(none.count(), 0u);
}

TEST(BasicEntryFormatter, SharedCachingFormatterIsSafeAcrossThreads)
{
    auto formatter = BasicEntryFormatter::standard();
    std::vector<EntryPtr> entries;
    for (int i = 0; i < 40; ++i) {
        entries.push_back(makeEntry(Level::error, "entry " + std::to_string(i), may1st));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const auto& entry = entries[static_cast<std::size_t>((round * 7 + t) % 40)];
                EXPECT_EQ(formatter->stringForEntry(entry), "2024-05-01 13:45:12 [\U0001F525] " + entry->message());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}
