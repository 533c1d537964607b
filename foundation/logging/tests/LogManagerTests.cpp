#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/logging/ConsoleAppender.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/LogName.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "testsupport/MainLoop.h"

using namespace foundation::logging;
using namespace logtest;

TEST(LogName, ReadsDottedPathsSkippingEmptyComponents)
{
    struct Case {
        const char* path;
        const char* text;
        int depth;
    } cases[] = {
        {"a.b.c", "a.b.c", 3},
        {".a.b.c", "a.b.c", 3},
        {"a..b.c", "a.b.c", 3},
        {"a.b.c.", "a.b.c", 3},
        {".a..b.", "a.b", 2},
        {".analytics", "analytics", 1},
        {"", "", 0},
        {"...", "", 0},
    };
    for (const auto& c : cases) {
        LogName name(c.path);
        EXPECT_EQ(name.description(), c.text) << c.path;
        int depth = 0;
        for (auto n = name; !n.isRoot(); n = *n.parent()) {
            ++depth;
        }
        EXPECT_EQ(depth, c.depth) << c.path;
    }
    EXPECT_EQ(LogName(".a..b."), LogName("a.b"));
    EXPECT_TRUE(LogName("").isRoot());
    EXPECT_EQ(LogName("c", LogName("a.b")), LogName("a.b.c"));
    EXPECT_EQ(LogName("..", LogName("a")), LogName("a"));
    LogName literal = "x.y";
    EXPECT_EQ(literal.module(), "y");
    EXPECT_EQ(literal.parent(), LogName("x"));
    EXPECT_EQ(LogName::root().parent(), std::nullopt);
}

TEST(LogName, EqualityAncestryAndHashing)
{
    // Same module, different ancestors.
    EXPECT_NE(LogName("a.x.c"), LogName("b.x.c"));
    EXPECT_NE(LogName("a.b"), LogName("b"));
    // A module holding a full stop is one node, unlike the parsed path.
    auto single = LogName::node("a.b", LogName::root());
    EXPECT_EQ(single.description(), "a.b");
    EXPECT_NE(single, LogName("a.b"));
    EXPECT_EQ(single.hash(), LogName("a.b").hash());

    EXPECT_TRUE(LogName::root().isAncestor(LogName("a.b")));
    EXPECT_TRUE(LogName("a").isAncestor(LogName("a.b.c")));
    EXPECT_TRUE(LogName("a.b").isAncestor(LogName("a.b")));
    EXPECT_FALSE(LogName("a.b").isAncestor(LogName("a")));
    EXPECT_FALSE(LogName("b").isAncestor(LogName("a.b")));
    EXPECT_FALSE(LogName("a").isAncestor(LogName::root()));
}

TEST(LogManager, NewManagerHoldsTheInitialRootLogger)
{
    auto manager = LogManager::make();
    EXPECT_EQ(manager->loggerNames(), std::vector<LogName>{LogName::root()});
    auto root = manager->logger(LogName::root());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->configuration().level(), Level::trace);
    ASSERT_EQ(root->configuration().appenders().size(), 1u);
    auto console = std::dynamic_pointer_cast<ConsoleAppender>(root->configuration().appenders()[0]);
    ASSERT_TRUE(console);
    EXPECT_EQ(console->formatter(), nullptr);
    EXPECT_TRUE(console->shouldAppendNewline());
    EXPECT_EQ(root->configuration().defaultFormatter(), nullptr);
    EXPECT_TRUE(root->configuration().propagateMessages());
    EXPECT_EQ(root->mutexPolicy().kind(), MutexPolicy::Kind::dispatchQueue);
    EXPECT_EQ(root->mutexPolicy().mode(), MutexPolicy::ExecutionMode::async);
    EXPECT_EQ(root->logManager(), manager);
    EXPECT_EQ(manager->rootLogger(), root);
    EXPECT_EQ(LogManager::shared(), LogManager::shared());
}

namespace {
struct RecordingDelegate final : LogManagerDelegate {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::shared_ptr<Logger>>> events;
    void didRegister(LogManager&, const std::shared_ptr<Logger>& logger) override { add("register", logger); }
    void didUpdate(LogManager&, const std::shared_ptr<Logger>& logger) override { add("update", logger); }
    void didRemove(LogManager&, const std::shared_ptr<Logger>& logger) override { add("remove", logger); }
    void add(std::string what, const std::shared_ptr<Logger>& logger)
    {
        std::lock_guard lock(mutex);
        events.emplace_back(std::move(what), logger);
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return events.size();
    }
};
} // namespace

TEST(LogManager, RegisterUpdateAndRemoveTellTheDelegate)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto manager = LogManager::make(delegate);
    LogName name("content.package");

    auto first = manager->registerLogger(name, Configuration::make(Level::info));
    auto again = manager->registerLogger(name, Configuration::make(Level::error));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->configuration().level(), Level::info);
    ASSERT_EQ(delegate->events.size(), 1u);
    EXPECT_EQ(delegate->events[0].first, "register");
    EXPECT_EQ(delegate->events[0].second, first);

    auto replaced = manager->updateLogger(name, Configuration::make(Level::warning), MutexPolicy::none());
    EXPECT_NE(replaced, first);
    EXPECT_EQ(manager->logger(name), replaced);
    EXPECT_EQ(replaced->configuration().level(), Level::warning);
    EXPECT_EQ(replaced->mutexPolicy().kind(), MutexPolicy::Kind::none);
    // The replaced logger itself is unchanged.
    EXPECT_EQ(first->configuration().level(), Level::info);
    ASSERT_EQ(delegate->events.size(), 2u);
    EXPECT_EQ(delegate->events[1].first, "update");

    auto fresh = manager->updateLogger(LogName("fresh"), Configuration::make(Level::debug));
    ASSERT_EQ(delegate->events.size(), 3u);
    EXPECT_EQ(delegate->events[2].first, "register");
    EXPECT_EQ(delegate->events[2].second, fresh);

    manager->removeLogger(name);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !manager->logger(name); }));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->count() == 4; }));
    EXPECT_EQ(delegate->events[3].first, "remove");
    EXPECT_EQ(delegate->events[3].second, replaced);

    // Removing an unknown name tells no one.
    manager->removeLogger(LogName("unknown"));
    manager->registerLogger(LogName("marker"), Configuration::bare());
    EXPECT_EQ(delegate->count(), 5u);
}

TEST(LogManager, RemovingTheRootResetsItToABareLogger)
{
    auto manager = LogManager::make();
    auto initial = manager->rootLogger();
    manager->removeLogger(LogName::root());
    auto root = manager->logger(LogName::root());
    ASSERT_TRUE(root);
    EXPECT_NE(root, initial);
    EXPECT_EQ(root->configuration().level(), Level::trace);
    EXPECT_TRUE(root->configuration().appenders().empty());
    EXPECT_EQ(root->configuration().defaultFormatter(), nullptr);
    EXPECT_TRUE(root->configuration().propagateMessages());
    EXPECT_EQ(manager->loggerNames(), std::vector<LogName>{LogName::root()});
}

TEST(LogManager, NamesSortByText)
{
    auto manager = LogManager::make();
    for (const char* name : {"b", "a.b", "a", "a.a", "B"}) {
        manager->registerLogger(LogName(name), Configuration::bare());
    }
    std::vector<std::string> texts;
    for (const auto& name : manager->loggerNames()) {
        texts.push_back(name.description());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"", "B", "a", "a.a", "a.b", "b"}));
}

TEST(LogManager, ConcurrentRegistrationOfOneNameGivesOneLogger)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto manager = LogManager::make(delegate);
    LogName name("race");
    std::vector<std::shared_ptr<Logger>> results(8);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) { }
            results[i] = manager->registerLogger(name, Configuration::bare());
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, manager->logger(name));
    }
    EXPECT_EQ(delegate->count(), 1u);
}

TEST(LogManager, WouldLogFollowsEveryChange)
{
    auto manager = LogManager::make();
    LogName name("cache.check");
    EXPECT_FALSE(manager->wouldLog(name, Level::fatal, true));
    manager->registerLogger(name, Configuration::make(Level::info));
    EXPECT_TRUE(manager->wouldLog(name, Level::info, false));
    EXPECT_FALSE(manager->wouldLog(name, Level::debug, false));
    EXPECT_TRUE(manager->wouldLog(name, Level::debug, true));
    manager->updateLogger(name, Configuration::make(Level::error));
    EXPECT_FALSE(manager->wouldLog(name, Level::info, false));
    EXPECT_TRUE(manager->wouldLog(name, Level::fatal, false));
    // Another manager with the same name answers for itself.
    auto other = LogManager::make();
    EXPECT_FALSE(other->wouldLog(name, Level::fatal, false));
    EXPECT_TRUE(manager->wouldLog(name, Level::error, false));
    manager->removeLogger(name);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !manager->wouldLog(name, Level::fatal, true); }));
}

namespace {
struct CountingHandler final : LogErrorHandler {
    int registered = 0;
    int unregistered = 0;
    std::vector<std::filesystem::path> files;
    void didRegister() override { ++registered; }
    void didUnregister() override { ++unregistered; }
    void handle(const LogError&, const std::filesystem::path& logFile) override { files.push_back(logFile); }
};
} // namespace

TEST(LogManager, ErrorHandlersRegisterUnregisterAndDeadOnesWarnOnce)
{
    ConsoleCapture console;
    auto manager = LogManager::make();
    auto kept = std::make_shared<CountingHandler>();
    auto released = std::make_shared<CountingHandler>();
    manager->registerErrorHandler(kept);
    manager->registerErrorHandler(kept);
    manager->registerErrorHandler(released);
    EXPECT_EQ(kept->registered, 2);
    released.reset();

    auto error = LogError::unspecified({"f", "g", 1, std::nullopt});
    manager->notifyErrorHandlers(error, "/tmp/one");
    manager->notifyErrorHandlers(error, "/tmp/two");
    // The registration twice stored one wrapper: one call per report.
    EXPECT_EQ(kept->files, (std::vector<std::filesystem::path>{"/tmp/one", "/tmp/two"}));
    const std::string warning = "\u26A0\uFE0F Registered instance of `LogErrorHandler` is deallocated!";
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return console.error.text() == warning; }));

    manager->unregisterErrorHandler(kept);
    EXPECT_EQ(kept->unregistered, 1);
    manager->notifyErrorHandlers(error, "/tmp/three");
    EXPECT_EQ(kept->files.size(), 2u);
    // Unregistering a handler that is not registered still tells it.
    manager->unregisterErrorHandler(kept);
    EXPECT_EQ(kept->unregistered, 2);
    manager->registerLogger(LogName("barrier"), Configuration::bare());
    EXPECT_EQ(console.error.text(), warning);
}
