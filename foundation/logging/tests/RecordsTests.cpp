#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include "foundation/logging/Configuration.h"
#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/Context.h"
#include "foundation/logging/Debugging.h"
#include "foundation/logging/DefaultDateFormatter.h"
#include "foundation/logging/Level.h"
#include "foundation/logging/LogError.h"
#include "foundation/logging/tests/LoggingTestSupport.h"

using namespace foundation::logging;

TEST(Level, OrderRawValuesAndReading)
{
    for (std::size_t i = 0; i < allLevels.size(); ++i) {
        EXPECT_EQ(levelFromIndex(static_cast<std::int64_t>(i)), allLevels[i]);
        EXPECT_EQ(levelFromRawValue(rawValue(allLevels[i])), allLevels[i]);
        if (i > 0) {
            EXPECT_LT(allLevels[i - 1], allLevels[i]);
        }
    }
    EXPECT_EQ(rawValue(Level::warning), "warning");
    EXPECT_EQ(levelFromIndex(7), std::nullopt);
    EXPECT_EQ(levelFromIndex(-1), std::nullopt);
    // Raw values are exact lower-case words.
    EXPECT_EQ(levelFromRawValue("Info"), std::nullopt);
    EXPECT_EQ(levelFromRawValue(""), std::nullopt);
    // The lenient reading lower-cases and falls back to fatal.
    EXPECT_EQ(levelFromString("WARNING"), Level::warning);
    EXPECT_EQ(levelFromString("Trace"), Level::trace);
    EXPECT_EQ(levelFromString("loud"), Level::fatal);
    EXPECT_EQ(levelFromString(""), Level::fatal);
}

TEST(Context, FileNameIsLastComponentWithoutExtension)
{
    struct Case {
        const char* path;
        const char* file;
    } cases[] = {
        {"/src/app/Lifecycle.ext", "Lifecycle"},
        {"/src/app/Lifecycle", "Lifecycle"},
        {"Lifecycle.cpp", "Lifecycle"},
        {"dir/archive.tar.gz", "archive.tar"},
        {"dir/.hidden", ".hidden"},
        {"dir/sub/", "sub"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNameWithoutExtension(c.path), c.file) << c.path;
    }
}

TEST(DefaultDateFormatter, WritesGmtWithoutFractionsOrZone)
{
    using namespace std::chrono;
    auto date = sys_days{year{2024} / 5 / 1} + hours{13} + minutes{45} + seconds{12} + milliseconds{999};
    EXPECT_EQ(DefaultDateFormatter::string(date), "2024-05-01 13:45:12");
    EXPECT_EQ(DefaultDateFormatter::string(system_clock::time_point{}), "1970-01-01 00:00:00");
    EXPECT_EQ(DefaultDateFormatter::string(system_clock::time_point{} - milliseconds{500}), "1969-12-31 23:59:59");
    EXPECT_EQ(DefaultDateFormatter::string(sys_days{year{2024} / 2 / 29} + hours{23} + minutes{59} + seconds{59}),
        "2024-02-29 23:59:59");
}

TEST(LogError, ContextAndUnderlyingError)
{
    LogError::Context context{"File.cpp", "init(from:)", 12, "Failed to decode"};
    auto wrapped = LogError::wrapped(std::runtime_error("disk full"), context);
    EXPECT_TRUE(wrapped.isWrapped());
    EXPECT_EQ(wrapped.context().function, "init(from:)");
    EXPECT_EQ(wrapped.context().message, "Failed to decode");
    ASSERT_NE(wrapped.underlying(), nullptr);
    EXPECT_EQ(wrapped.underlying()->description(), "disk full");
    EXPECT_EQ(wrapped.description(), "disk full");

    auto code = LogError::wrapped(std::make_error_code(std::errc::permission_denied), context);
    ASSERT_NE(code.underlying()->as<std::error_code>(), nullptr);
    EXPECT_EQ(*code.underlying()->as<std::error_code>(), std::errc::permission_denied);

    auto unspecified = LogError::unspecified(context);
    EXPECT_FALSE(unspecified.isWrapped());
    EXPECT_EQ(unspecified.underlying(), nullptr);
    EXPECT_EQ(unspecified.description(), "Failed to decode");
}

TEST(Debugging, OnlyEnabledWithALimitKeepsEntries)
{
    EXPECT_EQ(Debugging(), Debugging::disabled());
    EXPECT_TRUE(Debugging::enabled(3).keepsEntries());
    EXPECT_TRUE(Debugging::enabled(0).isEnabled());
    EXPECT_FALSE(Debugging::enabled(0).keepsEntries());
    EXPECT_FALSE(Debugging::disabled().keepsEntries());
}

TEST(Configuration, UpdatedKeepsTheSameObjectOnlyWhenNothingChanges)
{
    auto plain = Configuration::make(Level::info, {}, nullptr, true, Debugging::enabled(5));
    EXPECT_EQ(plain->updated({}), plain);
    EXPECT_EQ(plain->updated({.level = Level::info, .propagateMessages = true}), plain);

    auto changed = plain->updated({.level = Level::error});
    EXPECT_NE(changed, plain);
    EXPECT_EQ(changed->level(), Level::error);
    EXPECT_TRUE(changed->propagateMessages());
    EXPECT_EQ(changed->debugging(), Debugging::disabled());

    auto formatter = std::make_shared<logtest::PrefixFormatter>("> ");
    auto appender = std::make_shared<ConsoleAppender>();
    auto formatted = Configuration::make(Level::debug, {appender}, formatter, false, Debugging::enabled(2));
    auto copy = formatted->updated({});
    EXPECT_NE(copy, formatted);
    EXPECT_EQ(copy->level(), Level::debug);
    EXPECT_EQ(copy->defaultFormatter(), formatter);
    ASSERT_EQ(copy->appenders().size(), 1u);
    EXPECT_EQ(copy->appenders()[0], appender);
    EXPECT_FALSE(copy->propagateMessages());
    EXPECT_EQ(copy->debugging(), Debugging::disabled());

    auto other = std::make_shared<logtest::PrefixFormatter>("# ");
    EXPECT_EQ(plain->updated({.defaultFormatter = other})->defaultFormatter(), other);
    EXPECT_TRUE(plain->updated({.appenders = std::vector<AppenderPtr>{}})->appenders().empty());
}

TEST(AppenderDescription, HoldsTheAppenderItselfAndRawTypes)
{
    auto appender = std::make_shared<ConsoleAppender>(nullptr, false);
    auto description = appender->appenderDescription();
    EXPECT_EQ(description.appender.get(), appender.get());
    EXPECT_EQ(description.appenderType, AppenderDescription::AppenderType::console);

    using Type = AppenderDescription::AppenderType;
    for (auto type : {Type::console, Type::file, Type::entryList, Type::osLog, Type::splunk}) {
        EXPECT_EQ(appenderTypeFromRawValue(rawValue(type)), type);
    }
    EXPECT_EQ(rawValue(Type::entryList), "entryList");
    EXPECT_EQ(appenderTypeFromRawValue("Console"), std::nullopt);
    using Formatter = EntryFormatterDescription::FormatterType;
    EXPECT_EQ(formatterTypeFromRawValue("basic"), Formatter::basic);
    EXPECT_EQ(formatterTypeFromRawValue("splunk"), Formatter::splunk);
    EXPECT_EQ(formatterTypeFromRawValue("Basic"), std::nullopt);
}
