#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/locks/UnfairLock.h"
#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"

using namespace foundation::logging;
using namespace logtest;

namespace {

ConfigurationPtr recording(Level level, std::shared_ptr<Journal> journal, const std::string& name,
    bool propagate = true, EntryFormatterPtr defaultFormatter = nullptr, Debugging debugging = Debugging::disabled())
{
    return Configuration::make(level, {std::make_shared<RecordingAppender>(name, std::move(journal))},
        std::move(defaultFormatter), propagate, debugging);
}

struct LoggerTest : ::testing::Test {
    std::shared_ptr<LogManager> manager = LogManager::make();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

} // namespace

TEST_F(LoggerTest, ChildEntryReachesAncestorsTopmostFirstWhateverTheirLevel)
{
    manager->updateLogger(LogName::root(), recording(Level::error, journal, "root"), MutexPolicy::none());
    manager->registerLogger(LogName("a"), recording(Level::fatal, journal, "a"), MutexPolicy::none());
    // "a.b" is not registered: "a.b.c" skips it.
    auto child
        = manager->registerLogger(LogName("a.b.c"), recording(Level::debug, journal, "a.b.c"), MutexPolicy::none());

    auto entry = child->debug("loaded");
    ASSERT_TRUE(entry);
    EXPECT_EQ(journal->order(), (std::vector<std::string>{"root", "a", "a.b.c"}));
    for (const auto& record : journal->records) {
        EXPECT_EQ(record.entry, entry);
    }
    // Below the child's own level nothing is written anywhere.
    EXPECT_FALSE(child->trace("hidden"));
    EXPECT_EQ(journal->records.size(), 3u);
}

TEST_F(LoggerTest, NonPropagatingChildWritesAloneButInheritsTheDefaultFormatter)
{
    auto formatter = std::make_shared<PrefixFormatter>("root: ");
    manager->updateLogger(
        LogName::root(), recording(Level::trace, journal, "root", true, formatter), MutexPolicy::none());
    auto child = manager->registerLogger(
        LogName("quiet"), recording(Level::trace, journal, "quiet", false), MutexPolicy::none());
    EXPECT_EQ(child->defaultFormatter(), formatter);
    EXPECT_EQ(child->parentLogger(), manager->rootLogger());

    child->info("hello");
    ASSERT_EQ(journal->order(), std::vector<std::string>{"quiet"});
    EXPECT_EQ(journal->records[0].defaultFormatter, formatter);

    // A child's own default formatter is passed to its ancestors' appenders too.
    auto own = std::make_shared<PrefixFormatter>("own: ");
    auto loud = manager->registerLogger(
        LogName("loud"), recording(Level::trace, journal, "loud", true, own), MutexPolicy::none());
    loud->info("hi");
    ASSERT_EQ(journal->records.size(), 3u);
    EXPECT_EQ(journal->records[1].appender, "root");
    EXPECT_EQ(journal->records[1].defaultFormatter, own);
    EXPECT_EQ(journal->records[2].defaultFormatter, own);
}

TEST_F(LoggerTest, LevelTestForcedAndFatal)
{
    auto logger
        = manager->registerLogger(LogName("levels"), recording(Level::fatal, journal, "x", false), MutexPolicy::none());
    int built = 0;
    auto message = [&] {
        ++built;
        return std::string("text");
    };
    EXPECT_FALSE(logger->error(message));
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(logger->fatal(message));
    EXPECT_TRUE(logger->log(Level::fatal, message));
    auto forced = logger->log(Level::trace, true, message);
    ASSERT_TRUE(forced);
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(forced->context().forced);
    EXPECT_EQ(forced->context().level, Level::trace);

    // Forced is kept even when the entry would have passed anyway.
    auto open
        = manager->registerLogger(LogName("open"), recording(Level::trace, journal, "y", false), MutexPolicy::none());
    EXPECT_TRUE(open->log(Level::info, true, "x")->context().forced);
}

TEST_F(LoggerTest, EntryContextDescribesTheCall)
{
    auto logger
        = manager->registerLogger(LogName("ctx"), recording(Level::trace, journal, "x", false), MutexPolicy::none());
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    std::int64_t line = __LINE__ + 1;
    auto entry = logger->warning("careful");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->message(), "careful");
    EXPECT_EQ(entry->context().level, Level::warning);
    EXPECT_FALSE(entry->context().forced);
    EXPECT_EQ(entry->context().file, "LoggerTests");
    EXPECT_EQ(entry->context().line, line);
    EXPECT_NE(entry->context().function.find("EntryContextDescribesTheCall"), std::string::npos);
    EXPECT_EQ(entry->context().date, clock.now());
    EXPECT_EQ(entry->context().thread, currentThreadIdentifier());

    std::uint64_t otherThread = 0;
    std::thread([&] { otherThread = logger->info("there")->context().thread; }).join();
    EXPECT_NE(otherThread, entry->context().thread);

    auto explicitSite = logger->log(Level::info, false, "x", CallSite("/a/b/Lifecycle.ext", "run()", 7));
    EXPECT_EQ(explicitSite->context().file, "Lifecycle");
    EXPECT_EQ(explicitSite->context().function, "run()");
    EXPECT_EQ(explicitSite->context().line, 7);
}

TEST_F(LoggerTest, DebugListKeepsTheLastEntriesOldestFirst)
{
    auto logger = manager->registerLogger(LogName("debugging"),
        recording(Level::trace, journal, "x", false, nullptr, Debugging::enabled(3)), MutexPolicy::none());
    std::vector<EntryPtr> entries;
    for (int i = 0; i < 5; ++i) {
        entries.push_back(logger->info(std::to_string(i)));
    }
    auto list = logger->debugEntryList();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<EntryPtr>{entries[2], entries[3], entries[4]}));

    bool cleared = false;
    logger->clearDebugEntryList([&] {
        EXPECT_TRUE(platform::DispatchQueue::isMainThread());
        cleared = true;
    });
    EXPECT_TRUE(logger->debugEntryList()->empty());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return cleared; }));
}

TEST_F(LoggerTest, DebugListAbsentWithLimitZeroOrDisabled)
{
    auto zero = manager->registerLogger(LogName("zero"),
        recording(Level::trace, journal, "x", false, nullptr, Debugging::enabled(0)), MutexPolicy::none());
    zero->info("a");
    EXPECT_EQ(zero->debugEntryList(), std::nullopt);
    // Enabled with limit 0 still clears under the policy and completes on the main queue.
    bool completed = false;
    zero->clearDebugEntryList([&] { completed = true; });
    EXPECT_FALSE(completed);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return completed; }));

    auto disabled
        = manager->registerLogger(LogName("off"), recording(Level::trace, journal, "x", false), MutexPolicy::none());
    disabled->info("a");
    EXPECT_EQ(disabled->debugEntryList(), std::nullopt);
    bool immediate = false;
    disabled->clearDebugEntryList([&] { immediate = true; });
    EXPECT_TRUE(immediate);
}

namespace {
struct Listener final : LoggerDelegate {
    std::vector<std::pair<std::string, EntryPtr>> seen;
    void didProcess(Logger& logger, const EntryPtr& entry) override
    {
        seen.emplace_back(logger.name().description(), entry);
    }
};
} // namespace

TEST_F(LoggerTest, DelegatesHearAfterTheirLoggersAppenders)
{
    manager->updateLogger(LogName::root(), recording(Level::trace, journal, "root"), MutexPolicy::none());
    auto child
        = manager->registerLogger(LogName("child"), recording(Level::trace, journal, "child"), MutexPolicy::none());
    auto rootListener = std::make_shared<Listener>();
    auto childListener = std::make_shared<Listener>();
    manager->rootLogger()->setDelegate(rootListener);
    child->setDelegate(childListener);
    auto entry = child->info("x");
    ASSERT_EQ(rootListener->seen.size(), 1u);
    EXPECT_EQ(rootListener->seen[0].first, "");
    EXPECT_EQ(childListener->seen[0].second, entry);
    childListener.reset();
    EXPECT_EQ(child->delegate(), nullptr);
    child->info("y");
}

TEST_F(LoggerTest, EveryMutexPolicyWritesEachEntryOnce)
{
    platform::OperationQueue operations("ops");
    operations.setMaxConcurrentOperationCount(1);
    struct Case {
        const char* name;
        MutexPolicy policy;
    } cases[] = {
        {"lock", MutexPolicy::lock(std::make_shared<std::mutex>())},
        {"unfair", MutexPolicy::lock(std::make_shared<foundation::UnfairLock>())},
        {"queue-sync",
            MutexPolicy::dispatchQueue(platform::DispatchQueue::serial("q"), MutexPolicy::ExecutionMode::sync)},
        {"queue-async",
            MutexPolicy::dispatchQueue(platform::DispatchQueue::serial("q"), MutexPolicy::ExecutionMode::async)},
        {"ops-sync", MutexPolicy::operationQueue(operations, MutexPolicy::ExecutionMode::sync)},
        {"ops-async", MutexPolicy::operationQueue(operations, MutexPolicy::ExecutionMode::async)},
        {"none", MutexPolicy::none()},
        {"default", MutexPolicy::defaultPolicy()},
    };
    for (auto& c : cases) {
        auto sink = std::make_shared<Journal>();
        auto logger = manager->updateLogger(LogName(c.name), recording(Level::trace, sink, c.name, false), c.policy);
        constexpr int threads = 4;
        constexpr int perThread = 50;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                for (int i = 0; i < perThread; ++i) {
                    logger->info("m");
                }
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
        bool sync = c.policy.mode() == MutexPolicy::ExecutionMode::sync;
        if (sync) {
            EXPECT_EQ(sink->records.size(), std::size_t(threads * perThread)) << c.name;
        }
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
            std::lock_guard lock(sink->mutex);
            return sink->records.size() == std::size_t(threads * perThread);
        })) << c.name;
    }
}

TEST_F(LoggerTest, DefaultPolicyWritesOffTheCallingThreadInOrder)
{
    auto logger = manager->registerLogger(LogName("async"), recording(Level::trace, journal, "x", false));
    std::vector<EntryPtr> entries;
    for (int i = 0; i < 100; ++i) {
        entries.push_back(logger->info(std::to_string(i)));
    }
    flushLogging();
    ASSERT_EQ(journal->records.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(journal->records[i].entry, entries[i]);
    }
}

TEST_F(LoggerTest, LoggerWithoutItsManagerHasNoParent)
{
    auto logger
        = manager->registerLogger(LogName("orphan"), recording(Level::trace, journal, "orphan"), MutexPolicy::none());
    manager.reset();
    EXPECT_EQ(logger->parentLogger(), nullptr);
    EXPECT_EQ(logger->defaultFormatter(), nullptr);
    logger->info("still writes");
    EXPECT_EQ(journal->order(), std::vector<std::string>{"orphan"});
}
