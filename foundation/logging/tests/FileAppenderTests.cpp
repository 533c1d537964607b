#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/logging/ConfigurationCoding.h"
#include "foundation/logging/FileAppender.h"
#include "foundation/logging/SyncBatch.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using namespace foundation::logging;
using namespace logtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Records the delegate calls as "open x", "close x", "willDelete x", ...
class RecordingFileDelegate final : public FileAppenderDelegate {
public:
    void willDeleteFile(FileAppender&, const fs::path& file) override { add("willDelete", file); }
    void didDeleteFile(FileAppender&, const fs::path& file) override { add("didDelete", file); }
    void didFailToDeleteFile(FileAppender&, const fs::path& file, const std::error_code&) override
    {
        add("failToDelete", file);
    }
    void didOpenFile(FileAppender&, const fs::path& file) override { add("open", file); }
    void didCloseFile(FileAppender&, const fs::path& file) override { add("close", file); }

    std::vector<std::string> events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void add(std::string_view what, const fs::path& file)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::string(what) + " " + file.filename().string());
    }

    std::mutex mutex_;
    std::vector<std::string> events_;
};

struct FileAppenderTest : ::testing::Test, IsolatedLogging {
    testsupport::TempFolder folder{"file-appender"};
    platform::ManualClock clock{std::chrono::system_clock::now()};
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<RecordingFileDelegate> delegate = std::make_shared<RecordingFileDelegate>();

    FileAppender::Settings settings(std::string fileName = "Console.log")
    {
        FileAppender::Settings settings;
        settings.directory = folder.path() / "logs";
        settings.fileName = std::move(fileName);
        settings.delegate = delegate;
        return settings;
    }

    static FileAppender::Settings framed(FileAppender::Settings settings)
    {
        settings.filePrefix = "[";
        settings.entryDelimiter = ",";
        settings.fileSuffix = "]";
        return settings;
    }

    // The log folder's file names, sorted (they sort by their dates).
    std::vector<std::string> files()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path() / "logs")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string contents(const std::string& name) { return readFile(folder.path() / "logs" / name); }

    static void append(FileAppender& appender, std::string message)
    {
        appender.append(makeEntry(Level::info, std::move(message)), nullptr);
    }
};

} // namespace

TEST_F(FileAppenderTest, FramedFileIsOneArrayAfterEveryEntry)
{
    auto appender = FileAppender::make(framed(settings()));
    std::string expected = "[";
    for (std::string entry : {"1", "2", "3"}) {
        append(*appender, entry);
        expected += (expected.size() > 1 ? "," : "") + entry;
        ASSERT_EQ(files().size(), 1u);
        EXPECT_EQ(contents(files()[0]), expected + "]");
    }
    EXPECT_TRUE(files()[0].starts_with("Console~"));
    EXPECT_TRUE(files()[0].ends_with(".log"));
    // The name carries the time it was begun, in GMT.
    EXPECT_EQ(files()[0].size(), std::string("Console~2024-03-05~14_07_09.123.log").size());
    EXPECT_EQ(delegate->events(), std::vector<std::string>{"open " + files()[0]});
    EXPECT_EQ(appender->currentFile(), folder.path() / "logs" / files()[0]);
}

TEST_F(FileAppenderTest, NewestFileBelowTheLimitIsContinuedAndAFullOneClosed)
{
    auto limited = framed(settings());
    limited.maxFileSize = 8;
    append(*FileAppender::make(limited), "1");
    clock.advance(1ms);
    {
        // A new appender takes the file up again: no second prefix, a delimiter first.
        auto again = FileAppender::make(limited);
        append(*again, "2");
        ASSERT_EQ(files().size(), 1u);
        EXPECT_EQ(contents(files()[0]), "[1,2]");
        append(*again, "333");
        EXPECT_EQ(contents(files()[0]), "[1,2,333]");
        // Now 9 bytes: the next entry goes to a new file after the full one is closed.
        clock.advance(1ms);
        append(*again, "4");
        ASSERT_EQ(files().size(), 2u);
        EXPECT_EQ(contents(files()[1]), "[4]");
    }
    auto events = delegate->events();
    EXPECT_EQ(events,
        (std::vector<std::string>{
            "open " + files()[0], "open " + files()[0], "close " + files()[0], "open " + files()[1]}));
    // A full newest file is never reopened.
    clock.advance(1ms);
    append(*FileAppender::make(limited), "5");
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(contents(files()[1]), "[4,5]");
}

TEST_F(FileAppenderTest, EntriesOfASyncBatchAreWrittenAtOnceAcrossARotation)
{
    // The logging queue runs each batch of entries in one: every entry is in the file when its
    // append returns, and a file closed by the rotation in the middle of the batch stays whole.
    auto limited = framed(settings());
    limited.maxFileSize = 8;
    auto appender = FileAppender::make(limited);
    {
        SyncBatch batch;
        append(*appender, "1");
        ASSERT_EQ(files().size(), 1u);
        EXPECT_EQ(contents(files()[0]), "[1]");
        append(*appender, "22");
        append(*appender, "333");
        EXPECT_EQ(contents(files()[0]), "[1,22,333]");
        clock.advance(1ms);
        append(*appender, "4");
        ASSERT_EQ(files().size(), 2u);
        EXPECT_EQ(contents(files()[0]), "[1,22,333]");
        EXPECT_EQ(contents(files()[1]), "[4]");
    }
    append(*appender, "5");
    EXPECT_EQ(contents(files()[1]), "[4,5]");
}

TEST_F(FileAppenderTest, EveryEntryBeginsAFileWithoutSizeLimitAboveZero)
{
    auto each = framed(settings());
    each.maxFileSize = 0;
    auto appender = FileAppender::make(each);
    append(*appender, "1");
    clock.advance(1ms);
    append(*appender, "2");
    EXPECT_EQ(files().size(), 2u);
    // Begun within the same millisecond, the file is taken up again and stays one array.
    append(*appender, "3");
    ASSERT_EQ(files().size(), 2u);
    EXPECT_EQ(contents(files()[0]), "[1]");
    EXPECT_EQ(contents(files()[1]), "[2,3]");
}

TEST_F(FileAppenderTest, CountLimitDeletesTheOldestOfItsOwnFilesOnly)
{
    auto counted = settings("app.v2.log");
    counted.maxFileSize = 0;
    counted.maxFileCount = 3;
    fs::create_directories(folder.path() / "logs");
    // Unrelated names that an unescaped pattern (app.v2~.*.log) would take in.
    std::ofstream(folder.path() / "logs" / "appXv2~old.log") << "keep";
    std::ofstream(folder.path() / "logs" / "app.v2~notes.logs") << "keep";
    auto appender = FileAppender::make(counted);
    std::string oldest;
    for (std::string entry : {"1", "2", "3", "4"}) {
        append(*appender, entry);
        if (oldest.empty()) {
            oldest = appender->currentFile()->filename().string();
        }
        clock.advance(1ms);
    }
    auto names = files();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[3], "app.v2~notes.logs");
    EXPECT_EQ(names[4], "appXv2~old.log");
    EXPECT_EQ(contents(names[0]) + contents(names[1]) + contents(names[2]), "234");
    auto events = delegate->events();
    auto deleting = std::find(events.begin(), events.end(), "willDelete " + oldest);
    ASSERT_NE(deleting, events.end());
    EXPECT_EQ(*(deleting + 1), "didDelete " + oldest);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.starts_with("didDelete"); }), 1);
}

TEST_F(FileAppenderTest, CountBelowOneKeepsOneFileAndIsReportedOnce)
{
    auto counted = settings();
    counted.maxFileSize = 0;
    counted.maxFileCount = 0;
    auto appender = FileAppender::make(counted);
    EXPECT_EQ(appender->settings().maxFileCount, 1);
    for (std::string entry : {"a", "b", "c"}) {
        append(*appender, entry);
        clock.advance(1ms);
    }
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(contents(files()[0]), "c");
    EXPECT_EQ(reports->count(), 1u);
}

TEST_F(FileAppenderTest, AgeLimitDeletesOldFilesIncludingTheOneJustClosed)
{
    auto aged = settings();
    aged.maxFileSize = 0;
    aged.maxFileAge = 60;
    auto appender = FileAppender::make(aged);
    append(*appender, "1");
    clock.advance(1ms);
    append(*appender, "2");
    EXPECT_EQ(files().size(), 2u);
    clock.advance(61s);
    append(*appender, "3");
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(contents(files()[0]), "3");
}

TEST_F(FileAppenderTest, DeletedOrMovedCurrentFileIsFollowedByANewOne)
{
    auto appender = FileAppender::make(framed(settings()));
    append(*appender, "1");
    auto first = *appender->currentFile();
    clock.advance(1ms);
    fs::remove(first);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->events().size() == 2; }));
    auto second = *appender->currentFile();
    EXPECT_NE(second, first);
    // No closing call for the file that vanished.
    EXPECT_EQ(delegate->events(),
        (std::vector<std::string>{"open " + first.filename().string(), "open " + second.filename().string()}));
    append(*appender, "2");
    EXPECT_EQ(readFile(second), "[2]");

    clock.advance(1ms);
    fs::rename(second, folder.path() / "kept.json");
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->events().size() == 3; }));
    append(*appender, "3");
    EXPECT_EQ(readFile(folder.path() / "kept.json"), "[2]");
    EXPECT_EQ(readFile(*appender->currentFile()), "[3]");
}

TEST_F(FileAppenderTest, ContinuedFileKeepsBytesItDoesNotRecognise)
{
    fs::create_directories(folder.path() / "logs");
    struct Case {
        std::string before;
        std::string after;
    };
    // Shorter than the suffix, not ending with it, or holding only the prefix.
    const Case cases[] = {{"x", "x,e]]"}, {"[1", "[1,e]]"}, {"[1]]", "[1,e]]"}, {"[", "[e]]"}};
    for (const auto& testCase : cases) {
        auto path = folder.path() / "logs" / "Console~2000-01-01~00_00_00.000.log";
        std::ofstream(path) << testCase.before;
        auto framedSettings = framed(settings());
        framedSettings.fileSuffix = "]]";
        append(*FileAppender::make(framedSettings), "e");
        EXPECT_EQ(readFile(path), testCase.after) << testCase.before;
        fs::remove(path);
    }
}

TEST_F(FileAppenderTest, UnwritableNewestFileDropsEntriesUntilItIsGone)
{
    fs::create_directories(folder.path() / "logs" / "Console~2999-01-01~00_00_00.000.log");
    auto appender = FileAppender::make(settings());
    append(*appender, "dropped");
    EXPECT_EQ(files().size(), 1u);
    EXPECT_EQ(reports->messages(),
        std::vector<std::string>{"Unable to open file handle for writing to file: "
            + fileURLText(folder.path() / "logs" / "Console.log") + "."});
    fs::remove(folder.path() / "logs" / "Console~2999-01-01~00_00_00.000.log");
    append(*appender, "kept");
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(contents(files()[0]), "kept");
}

TEST_F(FileAppenderTest, FlushesOnItsTimerAndOnRequest)
{
    testsupport::TempFolder destination{"flushed"};
    auto flushes = std::make_shared<RecordingFlushDelegate>();
    auto timed = settings();
    timed.flushDirectory = destination.path();
    timed.flushInterval = 10;
    timed.flushingDelegate = flushes;
    auto appender = FileAppender::make(timed);
    append(*appender, "1");
    auto first = *appender->currentFile();
    clock.advance(9s);
    appender->fileQueue().sync([] {});
    EXPECT_EQ(flushes->flushCount(), 0u);
    clock.advance(1s);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return flushes->flushCount() == 1; }));
    auto flush = flushes->flush(0);
    EXPECT_EQ(flush.flusher, static_cast<FileFlusher*>(appender.get()));
    EXPECT_EQ(flush.destination, destination.path());
    EXPECT_EQ(flush.files, std::vector<fs::path>{destination.path() / first.filename()});
    flush.completion(FileFlusherAction::none);
    // The moved file is followed by a new one.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return appender->currentFile() != first; }));

    appender->stopAutomaticFlushing();
    appender->fileQueue().sync([] {});
    clock.advance(30s);
    appender->fileQueue().sync([] {});
    EXPECT_EQ(flushes->flushCount(), 1u);
    append(*appender, "2");
    auto second = *appender->currentFile();
    appender->flushFiles(std::nullopt);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return flushes->flushCount() == 2; }));
    EXPECT_EQ(flushes->flush(1).files.size(), 1u);
    flushes->flush(1).completion(FileFlusherAction::deleteFiles);
    // The file queue follows this move too (it reads the test's clock for the new file's name, and
    // while it does it holds the appender): the test ends only after that, and after the deletion,
    // so that the appender goes here, waiting for its queue, and not on its queue after the test.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return appender->currentFile() != second; }));
    appender->fileQueue().sync([] {});
}

TEST_F(FileAppenderTest, AppenderReadFromJSONNeverFlushesByItself)
{
    testsupport::TempFolder destination{"flushed"};
    auto json = R"({"directory": ")" + fileURLText(folder.path() / "logs", true)
        + R"(", "fileName": "Console.log", "fileProtection": "none", "flushDirectory": ")"
        + fileURLText(destination.path(), true) + R"(", "flushInterval": 1})";
    auto appender = decodeAppender(AppenderDescription::AppenderType::file, json);
    ASSERT_TRUE(appender.isSuccess()) << appender.error().description();
    auto& file = static_cast<FileAppender&>(*appender.value());
    EXPECT_FALSE(file.settings().maxFileAge);
    append(file, "1");
    clock.advance(5s);
    file.fileQueue().sync([] {});
    EXPECT_EQ(files().size(), 1u);
    EXPECT_TRUE(fs::is_empty(destination.path()));
}
