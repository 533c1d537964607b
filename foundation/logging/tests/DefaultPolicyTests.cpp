// The default policy's bounded queue and the recycling of entries.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "foundation/logging/EntryListAppender.h"
#include "foundation/logging/EntryPool.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "testsupport/MainLoop.h"

using namespace foundation::logging;
using namespace logtest;

namespace {

constexpr std::size_t capacity = MutexPolicy::defaultQueueCapacity;

struct DefaultPolicyTest : ::testing::Test, IsolatedLogging {
    std::shared_ptr<EntryListAppender> list = std::make_shared<EntryListAppender>();
    std::shared_ptr<Logger> logger = manager->updateLogger(
        LogName::root(), Configuration::make(Level::trace, {list}), MutexPolicy::defaultPolicy());

    // Holds the logging queue until released.
    struct Gate {
        std::latch open{1};
        std::atomic<bool> holding{false};
        explicit Gate(const platform::DispatchQueue& queue)
        {
            queue.async([this] {
                holding = true;
                open.wait();
            });
            EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return holding.load(); }));
        }
        void release() { open.count_down(); }
    };
};

// Does nothing with the entries it is given.
class DiscardingAppender final : public Appender {
public:
    AppenderDescription appenderDescription() override
    {
        return {shared_from_this(), AppenderDescription::AppenderType::entryList};
    }
    EntryFormatterPtr formatter() const override { return nullptr; }
    void append(const EntryPtr&, const EntryFormatterPtr&) override { }
};

} // namespace

TEST_F(DefaultPolicyTest, AFullQueueMakesCallersWaitAndLosesNothing)
{
    auto droppedBefore = MutexPolicy::droppedEntryCount();
    Gate gate(MutexPolicy::loggingQueue());
    constexpr std::size_t total = capacity + 100;
    std::atomic<std::size_t> logged{0};
    std::thread caller([&] {
        for (std::size_t i = 0; i < total; ++i) {
            logger->info(std::to_string(i));
            logged.fetch_add(1);
        }
    });
    // The queue holds capacity entries; the next call waits for room.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return logged.load() == capacity; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(logged.load(), capacity);
    gate.release();
    caller.join();
    flushLogging();
    auto entries = list->currentEntries();
    ASSERT_EQ(entries.size(), total);
    for (std::size_t i = 0; i < total; i += 997) {
        EXPECT_EQ(entries[i]->message(), std::to_string(i));
    }
    EXPECT_EQ(MutexPolicy::droppedEntryCount(), droppedBefore);
    EXPECT_EQ(reports->count(), 0u);
}

TEST_F(DefaultPolicyTest, OnlyTheLoggingThreadItselfDropsAndTheDropIsReportedOnce)
{
    auto droppedBefore = MutexPolicy::droppedEntryCount();
    std::atomic<bool> done{false};
    std::vector<std::string> order;
    MutexPolicy::loggingQueue().async([&] {
        for (std::size_t i = 0; i < capacity + 5; ++i) {
            logger->info("x");
        }
        // A block cannot be dropped: with the queue full it runs at once.
        MutexPolicy::defaultPolicy().execute([&] { order.push_back("block"); });
        done = true;
    });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return done.load(); }));
    flushLogging();
    EXPECT_EQ(list->currentEntries().size(), capacity);
    EXPECT_EQ(MutexPolicy::droppedEntryCount() - droppedBefore, 5u);
    EXPECT_EQ(order, std::vector<std::string>{"block"});
    ASSERT_EQ(reports->count(), 1u);
    EXPECT_EQ(
        reports->messages()[0], "Dropped 5 log entries: the logging queue was full while its own thread was logging.");
}

TEST_F(DefaultPolicyTest, EntriesAndBlocksKeepTheirOrder)
{
    std::vector<std::string> order;
    std::mutex mutex;
    auto note = [&](std::string text) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(text));
    };
    for (int i = 0; i < 3; ++i) {
        logger->info("entry " + std::to_string(i));
        MutexPolicy::defaultPolicy().execute(
            [&, i] { note("block " + std::to_string(i) + " after " + std::to_string(list->currentEntries().size())); });
    }
    flushLogging();
    EXPECT_EQ(order, (std::vector<std::string>{"block 0 after 1", "block 1 after 2", "block 2 after 3"}));
}

TEST(EntryPool, EntriesOfLoggingCallsAreRecycled)
{
    auto manager = LogManager::make();
    auto logger = manager->updateLogger(LogName::root(),
        Configuration::make(Level::trace, {std::make_shared<DiscardingAppender>()}), MutexPolicy::none());
    auto first = logger->info("first message that is longer than a short text");
    const Entry* slot = first.get();
    first.reset();
    // The slot comes back with its storage, and a new call fills it anew.
    auto second = logger->warning("second");
    EXPECT_EQ(second.get(), slot);
    EXPECT_EQ(second->message(), "second");
    EXPECT_EQ(second->context().level, Level::warning);
    EXPECT_EQ(second->context().file, "DefaultPolicyTests");
    // An entry still held is never handed out again.
    auto third = logger->info("third");
    EXPECT_NE(third.get(), second.get());
    EXPECT_EQ(second->message(), "second");
    // Weak holders do not keep a slot, and a recycled slot does not come back to life for them.
    std::weak_ptr<const Entry> weak = third;
    third.reset();
    EXPECT_TRUE(weak.expired());
    auto fourth = logger->info("fourth");
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(fourth->message(), "fourth");
}
