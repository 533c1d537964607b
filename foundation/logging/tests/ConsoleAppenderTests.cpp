#include <gtest/gtest.h>

#include <thread>

#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/tests/LoggingTestSupport.h"

using namespace foundation::logging;
using namespace logtest;

TEST(ConsoleAppender, ChoosesTheStreamByLevel)
{
    ConsoleCapture console;
    ConsoleAppender appender;
    for (auto level : allLevels) {
        appender.append(makeEntry(level, std::string(rawValue(level))), nullptr);
    }
    EXPECT_EQ(console.output.text(), "trace\nverbose\ndebug\ninfo\nwarning\n");
    EXPECT_EQ(console.error.text(), "error\nfatal\n");
}

TEST(ConsoleAppender, MarksTheSameEntryTwiceInARowOnly)
{
    ConsoleCapture console;
    auto first = std::make_shared<ConsoleAppender>();
    auto second = std::make_shared<ConsoleAppender>();
    auto a = makeEntry(Level::info, "A");
    auto twin = makeEntry(Level::info, "A");
    auto b = makeEntry(Level::info, "B");
    first->append(a, nullptr);
    second->append(a, nullptr); // another appender, same entry object
    first->append(twin, nullptr); // equal content, different object
    first->append(b, nullptr);
    first->append(a, nullptr); // A, B, A: not consecutive
    EXPECT_EQ(console.output.text(), "A\n[DUPLICATE] A\nA\nB\nA\n");

    auto failure = makeEntry(Level::error, "E");
    first->append(failure, nullptr);
    first->append(failure, nullptr);
    EXPECT_EQ(console.error.text(), "E\n[DUPLICATE] E\n");
}

TEST(ConsoleAppender, FormatterChoiceAndNewline)
{
    ConsoleCapture console;
    auto own = std::make_shared<PrefixFormatter>("own:");
    auto fallback = std::make_shared<PrefixFormatter>("default:");
    ConsoleAppender formatted(own, true);
    ConsoleAppender plain(nullptr, false);
    formatted.append(makeEntry(Level::info, "1"), fallback);
    plain.append(makeEntry(Level::info, "2"), fallback);
    plain.append(makeEntry(Level::info, "3"), nullptr);
    plain.append(makeEntry(Level::info, "4"), nullptr);
    EXPECT_EQ(console.output.text(), "own:1\ndefault:234");
}

TEST(ConsoleAppender, ChildAndRootConsolesPrintOneEntryAsDuplicate)
{
    ConsoleCapture console;
    auto manager = LogManager::make();
    auto child = manager->registerLogger(
        LogName("ui"), Configuration::make(Level::debug, {std::make_shared<ConsoleAppender>()}));
    manager->updateLogger(LogName::root(), Configuration::make(Level::error, {std::make_shared<ConsoleAppender>()}));
    child->debug("shown twice");
    flushLogging();
    EXPECT_EQ(console.output.text(), "shown twice\n[DUPLICATE] shown twice\n");
}

// Console appenders of different loggers run under different policies at the
// same time; the shared record of the last entry must survive that.
TEST(ConsoleAppender, ConcurrentAppendersFromManyThreads)
{
    ConsoleCapture console;
    constexpr int threads = 8;
    constexpr int perThread = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([] {
            ConsoleAppender appender(nullptr, true);
            for (int i = 0; i < perThread; ++i) {
                auto entry = makeEntry(Level::info, "x");
                appender.append(entry, nullptr);
                appender.append(entry, nullptr);
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    auto text = console.output.text();
    std::size_t lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(lines, std::size_t(threads * perThread * 2));
}
