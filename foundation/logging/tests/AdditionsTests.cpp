#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sys/stat.h>

#include <boost/json/object.hpp>

#include "foundation/logging/FileAdditions.h"
#include "foundation/logging/StringAdditions.h"
#include "foundation/logging/tests/LoggingTestSupport.h"
#include "testsupport/TempFolder.h"

using namespace foundation::logging;
using namespace logtest;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, std::string_view text)
{
    std::ofstream(path) << text;
}

std::vector<std::string> names(const std::vector<fs::path>& paths)
{
    std::vector<std::string> result;
    for (const auto& path : paths) {
        result.push_back(path.filename().string());
    }
    return result;
}

// File times come from a coarse clock: waits until a file made now gets a
// later creation date than the given file.
void waitForALaterCreationDate(const fs::path& file)
{
    auto probe = file.parent_path() / ".probe";
    for (;;) {
        writeFile(probe, "");
        bool later = creationDate(probe) > creationDate(file);
        fs::remove(probe);
        if (later) {
            return;
        }
    }
}

} // namespace

TEST(StringAdditions, CompactJSONTextWithEscapedSlashes)
{
    IsolatedLogging logging;
    EXPECT_EQ(jsonString(boost::json::object{{"a", 1}}), R"({"a":1})");
    EXPECT_EQ(jsonString(boost::json::object{{"path", "a/b"}, {"q", "\"\\/\n"}}), R"({"path":"a\/b","q":"\"\\\/\n"})");
    EXPECT_EQ(
        jsonString(boost::json::object{{"time", "t"}}, boost::json::object{{"msg", "m"}}), R"({"time":"t","msg":"m"})");
    EXPECT_EQ(jsonString(boost::json::object{}, boost::json::object{{"msg", "m"}}), R"({"msg":"m"})");
    EXPECT_EQ(jsonString(boost::json::object{{"msg", "m"}}, boost::json::object{}), R"({"msg":"m"})");
    EXPECT_EQ(logging.reports->count(), 0u);

    // A number JSON cannot hold gives nothing, once reported.
    boost::json::object bad{{"n", std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_FALSE(jsonString(bad));
    EXPECT_FALSE(jsonString(boost::json::object{{"time", "t"}}, bad));
    ASSERT_EQ(logging.reports->count(), 2u);
    EXPECT_TRUE(logging.reports->messages()[0].starts_with("Invalid JSON object: "));
    EXPECT_EQ(logging.reports->files()[0], "TolvarLogger/Additions/String+Additions");
}

TEST(FileAdditions, URLTextsReadBack)
{
    EXPECT_EQ(fileURLText("/var/log/My Logs/a%b.log"), "file:///var/log/My%20Logs/a%25b.log");
    EXPECT_EQ(fileURLText("/var/log", true), "file:///var/log/");
    EXPECT_EQ(fileURLText("/caf\xC3\xA9"), "file:///caf%C3%A9");
    struct Case {
        std::string_view text;
        std::optional<fs::path> path;
    };
    const Case cases[] = {
        {"file:///var/log/My%20Logs/", fs::path("/var/log/My Logs/")},
        {"file://localhost/tmp/x", fs::path("/tmp/x")},
        {"/plain/path", fs::path("/plain/path")},
        {"relative/path", std::nullopt},
        {"https://example.com/logs", std::nullopt},
        {"file:///bad%2", std::nullopt},
        {"file:///nul%00byte", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(pathFromFileURLText(testCase.text), testCase.path) << testCase.text;
    }
}

TEST(FileAdditions, DirectoryContentsMatchWholeNamesAsPlainText)
{
    IsolatedLogging logging;
    testsupport::TempFolder folder;
    for (auto name : {"log1.txt", "mylog.txt", "log.txt", "logXtxt", "Console~1.log", "ConsoleX1.log"}) {
        writeFile(folder.path() / name, "x");
    }
    FileNamePattern logs("log", ".txt");
    auto matched = names(directoryContents(folder.path(), &logs));
    std::sort(matched.begin(), matched.end());
    EXPECT_EQ(matched, (std::vector<std::string>{"log.txt", "log1.txt"}));
    EXPECT_EQ(directoryContents(folder.path()).size(), 6u);
    // Regular-expression characters in the pattern are plain text.
    FileNamePattern console("Console~", ".log");
    EXPECT_EQ(names(directoryContents(folder.path(), &console)), std::vector<std::string>{"Console~1.log"});
    EXPECT_EQ(console.expression(), "Console~.*\\.log");
    EXPECT_EQ(FileNamePattern("a+b(1)~", ".log").expression(), "a\\+b\\(1\\)~.*\\.log");

    // A path that names a file is no folder: an empty list and a warning.
    auto list = std::make_shared<Journal>();
    logging.manager->updateLogger(LogName::root(),
        Configuration::make(Level::trace, {std::make_shared<RecordingAppender>("root", list)}), MutexPolicy::none());
    EXPECT_TRUE(directoryContents(folder.path() / "log1.txt").empty());
    ASSERT_EQ(list->records.size(), 1u);
    EXPECT_EQ(
        list->records[0].entry->message(), "Directory not found: " + fileURLText(folder.path() / "log1.txt", true));
    EXPECT_EQ(list->records[0].entry->context().level, Level::warning);
    EXPECT_FALSE(isExistingDirectory(folder.path() / "log1.txt"));
    EXPECT_TRUE(isExistingDirectory(folder.path()));
}

TEST(FileAdditions, EmptinessAndCreationOrder)
{
    IsolatedLogging logging;
    testsupport::TempFolder folder;
    writeFile(folder.path() / "b-first", "x");
    waitForALaterCreationDate(folder.path() / "b-first");
    writeFile(folder.path() / "a-second", "");
    waitForALaterCreationDate(folder.path() / "a-second");
    writeFile(folder.path() / "c-third", "xyz");
    EXPECT_FALSE(isEmptyFile(folder.path() / "b-first"));
    EXPECT_TRUE(isEmptyFile(folder.path() / "a-second"));
    EXPECT_EQ(logging.reports->count(), 0u);
    EXPECT_TRUE(isEmptyFile(folder.path() / "missing"));
    EXPECT_EQ(logging.reports->messages(),
        std::vector<std::string>{"Failed to determine file size for: " + fileURLText(folder.path() / "missing")});

    auto sorted = sortedByCreationDate(directoryContents(folder.path()));
    EXPECT_EQ(names(sorted), (std::vector<std::string>{"b-first", "a-second", "c-third"}));
    EXPECT_TRUE(areInIncreasingOrderByCreationDate(folder.path() / "b-first", folder.path() / "c-third"));
    EXPECT_FALSE(areInIncreasingOrderByCreationDate(folder.path() / "c-third", folder.path() / "b-first"));
    // Without dates the paths decide.
    EXPECT_TRUE(areInIncreasingOrderByCreationDate(folder.path() / "gone-a", folder.path() / "gone-b"));
    EXPECT_GT(logging.reports->count(), 1u);
}

TEST(FileAdditions, MovingNeverReplaces)
{
    testsupport::TempFolder folder;
    writeFile(folder.path() / "a", "first");
    writeFile(folder.path() / "b", "second");
    EXPECT_EQ(moveItem(folder.path() / "a", folder.path() / "b"), std::errc::file_exists);
    EXPECT_TRUE(fs::exists(folder.path() / "a"));
    EXPECT_FALSE(moveItem(folder.path() / "a", folder.path() / "c"));
    EXPECT_FALSE(fs::exists(folder.path() / "a"));
    std::ifstream moved(folder.path() / "c");
    std::string text;
    moved >> text;
    EXPECT_EQ(text, "first");

    // Across file systems the file is copied, then removed.
    struct stat here { };
    struct stat shared { };
    if (::stat("/dev/shm", &shared) != 0 || ::stat(folder.path().c_str(), &here) != 0 || here.st_dev == shared.st_dev) {
        GTEST_SKIP() << "no second file system to move to";
    }
    testsupport::TempFolder other("moved");
    auto elsewhere = fs::path("/dev/shm") / other.path().filename();
    fs::create_directory(elsewhere);
    EXPECT_FALSE(moveItem(folder.path() / "c", elsewhere / "c"));
    EXPECT_FALSE(fs::exists(folder.path() / "c"));
    std::ifstream copied(elsewhere / "c");
    copied >> text;
    EXPECT_EQ(text, "first");
    writeFile(folder.path() / "d", "x");
    EXPECT_EQ(moveItem(folder.path() / "d", elsewhere / "c"), std::errc::file_exists);
    EXPECT_TRUE(fs::exists(folder.path() / "d"));
    fs::remove_all(elsewhere);
}
