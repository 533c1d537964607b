#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <boost/json/value.hpp>

#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/JSONParsing.h"
#include "platform/support/UTF8.h"

using namespace platform;
namespace fs = std::filesystem;
using testsupport::TempFolder;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool isOpen(int descriptor)
{
    return ::fcntl(descriptor, F_GETFD) != -1;
}

} // namespace

TEST(FileDescriptor, ClosesItselfOnceWhereverItWasMoved)
{
    TempFolder folder;
    auto file = FileDescriptor::open((folder.path() / "a").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_TRUE(file);
    const int raw = file.get();
    {
        FileDescriptor moved = std::move(file);
        EXPECT_FALSE(file);
        EXPECT_EQ(moved.writeAll(std::string(100'000, 'x')), 0);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    auto reader = FileDescriptor::open((folder.path() / "a").c_str(), O_RDONLY | O_CLOEXEC);
    std::string text = "kept:";
    EXPECT_EQ(reader.readAll(text), 0);
    EXPECT_EQ(text, "kept:" + std::string(100'000, 'x'));
    EXPECT_EQ(reader.close(), 0);
    EXPECT_FALSE(reader);

    EXPECT_FALSE(FileDescriptor::open((folder.path() / "missing").c_str(), O_RDONLY));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileDescriptor, ReadsAtAnOffsetUpToTheEndWithoutMovingThePosition)
{
    TempFolder folder;
    std::ofstream(folder.path() / "ten") << "0123456789";
    auto file = FileDescriptor::open((folder.path() / "ten").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(file);
    struct Case {
        std::uint64_t offset;
        std::size_t count;
        std::string expected;
    };
    for (const Case& c : {Case{0, 2, "01"}, Case{4, 6, "456789"}, Case{8, 13, "89"}, Case{10, 5, ""}, Case{100, 1, ""},
             Case{~std::uint64_t{0} - 1, 4, ""}}) {
        std::string buffer(c.count, '\0');
        std::size_t read = 99;
        EXPECT_EQ(file.readAt(c.offset, buffer.data(), c.count, read), 0) << c.offset;
        EXPECT_EQ(buffer.substr(0, read), c.expected) << c.offset;
    }
    // The position is untouched: a plain read still starts at the beginning.
    std::string whole;
    EXPECT_EQ(file.readAll(whole), 0);
    EXPECT_EQ(whole, "0123456789");

    std::size_t read = 0;
    char byte = 0;
    EXPECT_EQ(FileDescriptor().readAt(0, &byte, 1, read), EBADF);
}

TEST(AtomicFile, WritesReplacesAndLeavesNothingBehind)
{
    TempFolder folder;
    const auto path = folder.path() / "settings.json";
    EXPECT_FALSE(writeFileAtomically(path, "first"));
    EXPECT_FALSE(writeFileAtomically(path, "second"));
    EXPECT_EQ(readFile(path), "second");
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"settings.json"});

    // Kept when asked not to replace it.
    EXPECT_EQ(writeFileAtomically(path, "third", {.replaceExisting = false}), std::errc::file_exists);
    EXPECT_EQ(readFile(path), "second");
    EXPECT_FALSE(writeFileAtomically(folder.path() / "new", "made", {.mode = 0640, .replaceExisting = false}));
    ASSERT_EQ(::stat((folder.path() / "new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"new", "settings.json"}));

    // Never through a link, never outside the folder.
    fs::create_symlink(path, folder.path() / "link");
    EXPECT_FALSE(writeFileAtomically(folder.path() / "link", "replaced the link"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path() / "link")));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_TRUE(writeFileAtomically(folder.path() / "missing" / "file", "x"));
    auto open = FileDescriptor::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_EQ(writeFileAtomically(open.get(), bad, "x"), std::errc::invalid_argument) << bad;
}

TEST(AtomicFile, StaleTemporaryFilesGoButThoseOfLiveWritersStay)
{
    EXPECT_EQ(temporaryFileTarget("a.json.tmp-Ab12Cd"), "a.json");
    for (const char* other : {"a.json", "a.json.tmp-Ab12C", "a.json.tmp-Ab12Cd7", "a.json.tmp-Ab_2Cd", ".tmp-Ab12Cd"})
        EXPECT_EQ(temporaryFileTarget(other), "") << other;

    TempFolder folder;
    for (const char* name : {"a.json.tmp-Ab12Cd", "a.json.tmp-000000", "b.json.tmp-Ab12Cd", "a.json"})
        std::ofstream(folder.path() / name) << "x";
    fs::create_directory(folder.path() / "a.json.tmp-folder");
    const auto busy = folder.path() / "a.json.tmp-BUSY00";
    std::ofstream(busy) << "x";
    auto held = FileDescriptor::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

    EXPECT_EQ(removeStaleTemporaryFiles(folder.path(), [](std::string_view target) { return target == "a.json"; }), 2u);
    EXPECT_EQ(namesIn(folder.path()),
        (std::vector<std::string>{"a.json", "a.json.tmp-BUSY00", "a.json.tmp-folder", "b.json.tmp-Ab12Cd"}));
    EXPECT_EQ(removeStaleTemporaryFiles(folder.path() / "missing", [](std::string_view) { return true; }), 0u);
}

TEST(AtomicFile, WritersRacingACleanerAllSucceed)
{
    TempFolder folder;
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            if (writeFileAtomically(folder.path() / "busy.json", std::to_string(i)))
                ++failures;
        }
        writing = false;
    });
    while (writing)
        removeStaleTemporaryFiles(folder.path(), [](std::string_view) { return true; });
    writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readFile(folder.path() / "busy.json"), "299");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"busy.json"});
}

TEST(UTF8, AcceptsOnlyWellFormedText)
{
    using namespace std::string_view_literals;
    using Texts = std::initializer_list<std::string_view>;
    for (const auto good : Texts{"", "plain", "caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\x9F\xBF",
             "\xEE\x80\x80", "\xF4\x8F\xBF\xBF", "nul\0inside"sv})
        EXPECT_TRUE(isValidUTF8(good)) << good;
    for (const auto bad : Texts{"\xFF", "caf\xE9", "\xC3", "\xC0\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
             "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\x80", "\xE2\x82", "\xE2\x28\xAC"})
        EXPECT_FALSE(isValidUTF8(bad)) << bad;
}

TEST(JSONParsing, ReadsNumbersToTheNearestDouble)
{
    boost::json::error_code error;
    // Boost.JSON on its own misreads about one shortest-form text in ten.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> distribution(0, 1000);
    std::string text = "[";
    std::vector<double> values;
    for (int i = 0; i < 5000; ++i) {
        values.push_back(i % 2 ? distribution(random) : std::ldexp(distribution(random), -1060));
        char buffer[32];
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, values.back()).ptr).push_back(',');
    }
    text.back() = ']';
    const auto parsed = parseJSON(text, error, {}, 32);
    ASSERT_FALSE(error) << error.message();
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(parsed.as_array()[i].as_double(), values[i]) << i;

    struct Case {
        const char* text;
        double expected;
    };
    for (const Case& testCase : {Case{"1e400", INFINITY}, Case{"-1e400", -INFINITY}, Case{"1e-400", 0.0},
             Case{"-0.0", -0.0}, Case{"2.5e-324", 4.9406564584124654e-324}, Case{"1E5", 1e5}}) {
        const auto value = parseJSON(testCase.text, error, {}, 32);
        ASSERT_FALSE(error) << testCase.text;
        EXPECT_EQ(value.as_double(), testCase.expected) << testCase.text;
        EXPECT_EQ(std::signbit(value.as_double()), std::signbit(testCase.expected)) << testCase.text;
    }
    EXPECT_EQ(parseJSON("-0", error, {}, 32), boost::json::value(0));
    EXPECT_EQ(parseJSON("18446744073709551615", error, {}, 32), boost::json::value(18446744073709551615u));

    // What Boost.JSON refuses, this refuses too.
    for (const char* bad : {"[1,]", "01", "1.", "[1] x", "\"\xFF\"", "[[[1]]]", "NaN"}) {
        parseJSON(bad, error, {}, 2);
        EXPECT_TRUE(error) << bad;
    }
}
