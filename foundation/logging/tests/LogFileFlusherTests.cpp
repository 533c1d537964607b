#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "foundation/logging/Identifiers.h"
#include "foundation/logging/LogFileFlusher.h"
#include "foundation/logging/PrivateFolder.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using namespace foundation::logging;
using namespace logtest;
namespace fs = std::filesystem;

namespace {

struct FlusherTest : ::testing::Test, IsolatedLogging {
    testsupport::TempFolder folder{"flusher"};
    fs::path source = folder.path() / "logs";
    platform::DispatchQueue queue = platform::DispatchQueue::serial("flusher-test");
    std::shared_ptr<RecordingFlushDelegate> delegate = std::make_shared<RecordingFlushDelegate>();

    FlusherTest()
    {
        fs::create_directories(source);
        for (auto [name, text] : {std::pair{"Console~1.log", "one"}, {"Console~2.log", "two"}, {"Console~3.log", ""},
                 {"Other~1.log", "other"}}) {
            std::ofstream(source / name) << text;
        }
    }

    std::shared_ptr<LogFileFlusher> makeFlusher()
    {
        return LogFileFlusher::make(delegate, FileNamePattern("Console~", ".log"), queue, "none", source);
    }

    // Flushes and waits for the delegate's call.
    RecordingFlushDelegate::Flush flush(LogFileFlusher& flusher, std::optional<fs::path> destination = std::nullopt)
    {
        auto before = delegate->flushCount();
        flusher.flushFiles(std::move(destination));
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->flushCount() > before; }));
        return delegate->flush(before);
    }

    void complete(RecordingFlushDelegate::Flush& flush, FileFlusherAction action)
    {
        flush.completion(action);
        queue.sync([] {});
    }

    std::vector<std::string> names(const fs::path& path)
    {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(path)) {
            list.push_back(entry.path().filename().string());
        }
        std::sort(list.begin(), list.end());
        return list;
    }
};

} // namespace

TEST_F(FlusherTest, TemporaryFolderIsPrivateAndClearedByTheAction)
{
    struct Case {
        FileFlusherAction action;
        std::vector<std::string> sourceAfter;
        bool temporaryStays;
    };
    const Case cases[] = {
        {FileFlusherAction::restoreFiles, {"Console~1.log", "Console~2.log", "Console~3.log", "Other~1.log"}, false},
        {FileFlusherAction::deleteFiles, {"Console~3.log", "Other~1.log"}, false},
        {FileFlusherAction::none, {"Console~3.log", "Other~1.log"}, true},
    };
    for (const auto& testCase : cases) {
        auto flusher = makeFlusher();
        auto result = flush(*flusher);
        // Non-empty matching files only, moved under their own names.
        ASSERT_EQ(result.files.size(), 2u);
        std::vector<std::string> moved{result.files[0].filename(), result.files[1].filename()};
        std::sort(moved.begin(), moved.end());
        EXPECT_EQ(moved, (std::vector<std::string>{"Console~1.log", "Console~2.log"}));
        EXPECT_EQ(result.destination.parent_path(), errorLogFolderPath() / "Backups" / "logs");
        struct stat status { };
        ASSERT_EQ(::stat(errorLogFolderPath().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_FALSE(result.destination.native().starts_with("/tmp/" + std::string(subsystemIdentifier) + "/"));

        complete(result, testCase.action);
        EXPECT_EQ(names(source), testCase.sourceAfter);
        EXPECT_EQ(fs::exists(result.destination), testCase.temporaryStays);
        if (testCase.action != FileFlusherAction::restoreFiles) {
            std::ofstream(source / "Console~1.log") << "one";
            std::ofstream(source / "Console~2.log") << "two";
        }
    }
    EXPECT_EQ(reports->count(), 0u);
}

TEST_F(FlusherTest, GivenDestinationStaysAndAMissingOneFails)
{
    testsupport::TempFolder destination{"destination"};
    auto flusher = makeFlusher();
    auto result = flush(*flusher, destination.path());
    EXPECT_EQ(result.destination, destination.path());
    complete(result, FileFlusherAction::deleteFiles);
    EXPECT_TRUE(fs::exists(destination.path()));
    EXPECT_TRUE(fs::is_empty(destination.path()));

    auto missing = folder.path() / "missing";
    flusher->flushFiles(missing);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return delegate->failures().size() == 1; }));
    EXPECT_EQ(delegate->failures()[0].second, missing);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(FlusherTest, OnlyEmptyFilesGiveAnEmptyListAndTheTemporaryFolderGoes)
{
    fs::remove(source / "Console~1.log");
    fs::remove(source / "Console~2.log");
    auto result = flush(*makeFlusher());
    EXPECT_TRUE(result.files.empty());
    complete(result, FileFlusherAction::deleteFiles);
    EXPECT_FALSE(fs::exists(result.destination));
    EXPECT_TRUE(fs::exists(source / "Console~3.log"));
}

TEST_F(FlusherTest, AFileThatCannotMoveIsReportedAndTheRestGoOn)
{
    testsupport::TempFolder destination{"destination"};
    std::ofstream(destination.path() / "Console~1.log") << "already there";
    auto result = flush(*makeFlusher(), destination.path());
    EXPECT_EQ(result.files, std::vector<fs::path>{destination.path() / "Console~2.log"});
    ASSERT_EQ(reports->count(), 1u);
    EXPECT_TRUE(
        reports->messages()[0].starts_with("Failed to flush file:\n\t" + fileURLText(source / "Console~1.log")));
    EXPECT_TRUE(fs::exists(source / "Console~1.log"));
}

TEST_F(FlusherTest, RestoringOverANewFileOfTheSameNameStopsTheCleanUp)
{
    auto result = flush(*makeFlusher());
    ASSERT_EQ(result.files.size(), 2u);
    std::ofstream(source / result.files[0].filename()) << "written since";
    complete(result, FileFlusherAction::restoreFiles);
    ASSERT_EQ(reports->count(), 1u);
    EXPECT_EQ(reports->messages()[0],
        "Failed to clean up files: [" + fileURLText(result.files[0]) + ", " + fileURLText(result.files[1]) + "]");
    // Nothing was replaced; the rest of the clean-up was skipped.
    std::ifstream kept(source / result.files[0].filename());
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "written since");
    EXPECT_TRUE(fs::exists(result.files[0]));
    EXPECT_TRUE(fs::exists(result.files[1]));
}

TEST_F(FlusherTest, EachFlusherHasATemporaryFolderOfItsOwn)
{
    auto first = flush(*makeFlusher());
    complete(first, FileFlusherAction::restoreFiles);
    auto second = flush(*makeFlusher());
    EXPECT_NE(first.destination, second.destination);
    complete(second, FileFlusherAction::restoreFiles);
}
