#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "foundation/logging/FileWatch.h"
#include "foundation/logging/SyncBatch.h"
#include "testsupport/TempFolder.h"

using namespace foundation::logging;
using namespace std::chrono_literals;

TEST(SyncBatch, EachJoinedSyncRunsOnceWhenTheOutermostBatchSyncs)
{
    std::vector<std::string> synced;
    const int first = 0;
    const int second = 0;
    const auto joinAs
        = [&](const int& key, std::string name) { SyncBatch::join(&key, [&synced, name] { synced.push_back(name); }); };

    // Without a batch the sync runs at once.
    joinAs(first, "alone");
    EXPECT_EQ(synced, std::vector<std::string>{"alone"});
    synced.clear();
    {
        SyncBatch outer;
        {
            SyncBatch inner;
            joinAs(first, "first");
            joinAs(second, "second");
            joinAs(first, "first again");
            EXPECT_TRUE(SyncBatch::isOpen());
        }
        // The inner batch's close leaves the syncing to the outer one.
        EXPECT_TRUE(synced.empty());
        SyncBatch::syncNow();
        EXPECT_EQ(synced, (std::vector<std::string>{"first", "second"}));
        // A sync that joins while the batch syncs (a sync that logs) waits for the next one.
        SyncBatch::join(&second, [&] {
            synced.push_back("second, later");
            joinAs(first, "joined while syncing");
        });
        SyncBatch::syncNow();
        EXPECT_EQ(synced.back(), "second, later");
    }
    EXPECT_EQ(synced, (std::vector<std::string>{"first", "second", "second, later", "joined while syncing"}));
    EXPECT_FALSE(SyncBatch::isOpen());
}

TEST(FileWatch, ABurstOfChangesIsOneCallWhileTheQueueIsBusy)
{
    testsupport::TempFolder folder{"file-watch"};
    const auto file = folder.path() / "watched.log";
    std::ofstream(file) << "x";
    auto queue = platform::DispatchQueue::serial("file-watch-test");
    std::atomic<int> calls{0};
    auto watch = FileWatch::start(file, queue, [&] { ++calls; });
    ASSERT_NE(watch, nullptr);

    // The queue is held while the file's attributes change fifty times.
    std::promise<void> release;
    auto released = release.get_future().share();
    queue.async([released] { released.wait(); });
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(::chmod(file.c_str(), i % 2 ? 0600 : 0644), 0);
    // Time for the watching thread to take every event (more on a loaded machine).
    std::this_thread::sleep_for(500ms);
    release.set_value();
    queue.sync([] {});
    EXPECT_EQ(calls.load(), 1);

    // A change after the call began is another call.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    for (auto until = std::chrono::steady_clock::now() + 5s;
         calls.load() < 2 && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(5ms);
    queue.sync([] {});
    EXPECT_EQ(calls.load(), 2);
    watch.reset();
}
