#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "content/files/FolderContentsPublisher.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/logging/LogRecorder.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

void touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// Whether the process has this descriptor open on an inotify instance.
bool isInotifyDescriptor(int descriptor)
{
    std::error_code error;
    const auto target = fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return !error && target.string().find("inotify") != std::string::npos;
}

TEST(FolderContentsPublisher, PublishesTheVisibleEntriesAsTheyChange)
{
    testsupport::TempFolder folder;
    touch(folder.path() / ".hidden");
    const auto publisher = FolderContentsPublisher::make(folder.path(), FolderContentsPublisher::write);
    EXPECT_TRUE(publisher->folderContents().empty());
    ASSERT_TRUE(isInotifyDescriptor(publisher->descriptor()));

    std::mutex mutex;
    std::vector<std::vector<fs::path>> published;
    auto subscription = publisher->folderContentsPublisher().sink([&](const std::vector<fs::path>& list) {
        std::lock_guard lock(mutex);
        published.push_back(list);
    });
    touch(folder.path() / "message.json");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        std::lock_guard lock(mutex);
        return !published.empty() && published.back() == std::vector<fs::path>{folder.path() / "message.json"};
    }));
    EXPECT_TRUE(published.front().empty());
    EXPECT_EQ(publisher->folderContents(), std::vector<fs::path>{folder.path() / "message.json"});
}

// Re-reads publish on the publisher's queue while the main thread subscribes and cancels over and
// over: each subscriber's first list is the old listing or the new one, never one half replaced.
TEST(FolderContentsPublisher, SubscribersJoiningDuringReReadsGetWholeLists)
{
    // Declared before the publisher: deliveries still running at the end may touch them.
    std::atomic<int> published{0};
    std::atomic<int> wrongEntries{0};
    std::atomic<bool> stopWriting{false};
    testsupport::TempFolder folder;
    // A long list makes each copy and each replacement take a while.
    for (int i = 0; i < 200; ++i) {
        touch(folder.path() / ("kept-" + std::to_string(i)));
    }
    const auto publisher = FolderContentsPublisher::make(folder.path(), FolderContentsPublisher::write);
    auto counting = publisher->folderContentsPublisher().sink([&](const auto&) { published.fetch_add(1); });
    std::thread writer([&] {
        for (int i = 0; !stopWriting.load(); i = (i + 1) % 8) {
            touch(folder.path() / ("churn-" + std::to_string(i)));
            fs::remove(folder.path() / ("churn-" + std::to_string((i + 4) % 8)));
        }
    });
    const auto checkList = [&](const std::vector<fs::path>& list) {
        if (list.size() < 200 || list.size() > 208) {
            wrongEntries.fetch_add(1);
            return;
        }
        for (const auto& path : list) {
            if (path.parent_path() != folder.path() || path.filename().string().find('-') == std::string::npos) {
                wrongEntries.fetch_add(1);
            }
        }
    };
    int subscriptions = 0;
    while (published.load() < 200 || subscriptions < 400) {
        auto joining = publisher->folderContentsPublisher().sink(checkList);
        joining.cancel();
        ++subscriptions;
    }
    stopWriting = true;
    writer.join();
    counting.cancel();
    EXPECT_EQ(wrongEntries.load(), 0);
}

TEST(FolderContentsPublisher, StopAndDestructionCloseTheDescriptor)
{
    testsupport::TempFolder folder;
    auto stopped = FolderContentsPublisher::make(folder.path(), FolderContentsPublisher::write);
    const int first = stopped->descriptor();
    stopped->stop();
    EXPECT_EQ(stopped->descriptor(), -1);
    EXPECT_FALSE(isInotifyDescriptor(first));
    stopped->stop();

    auto dropped = FolderContentsPublisher::make(folder.path(), FolderContentsPublisher::write);
    const int second = dropped->descriptor();
    ASSERT_TRUE(isInotifyDescriptor(second));
    dropped.reset();
    EXPECT_FALSE(isInotifyDescriptor(second));
}

TEST(FolderContentsPublisher, FailuresGoToTheHandlerOrTheLog)
{
    testsupport::TempFolder folder;
    const auto watched = folder.path() / "inbox";
    fs::create_directory(watched);
    touch(watched / "a");
    testsupport::LogRecorder log;
    int handled = 0;
    const auto publisher = FolderContentsPublisher::make(
        watched, FolderContentsPublisher::write, [&](const std::error_code&) { ++handled; });
    // Without the watch, only the reads asked for here report.
    publisher->stop();
    fs::remove_all(watched);
    publisher->getFolderContents();
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(publisher->folderContents(), std::vector<fs::path>{watched / "a"});

    publisher->setHandleError({});
    publisher->getFolderContents();
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in getFolderContents: ", 0), 0u);
    EXPECT_EQ(handled, 1);
}

TEST(FolderContentsPublisher, AFolderThatCannotBeWatchedStartsNoWatch)
{
    testsupport::TempFolder folder;
    std::vector<std::error_code> errors;
    const auto publisher = FolderContentsPublisher::make(folder.path() / "missing", FolderContentsPublisher::write,
        [&](const std::error_code& error) { errors.push_back(error); });
    EXPECT_EQ(publisher->descriptor(), -1);
    ASSERT_EQ(errors.size(), 2u); // the listing, then the watch
    EXPECT_EQ(errors[1], std::errc::no_such_file_or_directory);
}

} // namespace
