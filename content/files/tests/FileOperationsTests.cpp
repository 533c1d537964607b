#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "content/files/EntityType.h"
#include "content/files/FileExtension.h"
#include "content/files/FileOperations.h"
#include "content/files/PackageFiles.h"
#include "content/files/PlatformError.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;
namespace fs = std::filesystem;

namespace {

class FileOperationsTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root() / "folder" / "inner" / ".hidden");
        write(root() / "folder" / "a.txt", "abc");
        write(root() / "folder" / "inner" / "b.txt", "12345");
        write(root() / "file.txt", "hello");
    }

    const fs::path& root() const { return temp_.path(); }

    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    static std::vector<std::string> names(const std::vector<fs::path>& paths, const fs::path& below)
    {
        std::vector<std::string> result;
        for (const auto& path : paths)
            result.push_back(path.lexically_relative(below).string());
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    testsupport::TempFolder temp_{"content-files"};
};

TEST_F(FileOperationsTests, CreatingAndRemovingLeaveExistingAndMissingItemsAlone)
{
    // A regular file where the folder would go: nothing happens and nothing is reported.
    EXPECT_FALSE(createDirectoryIfNeeded(root() / "file.txt"));
    EXPECT_TRUE(fs::is_regular_file(root() / "file.txt"));
    EXPECT_EQ(fileSize(root() / "file.txt").value(), 5u);
    EXPECT_FALSE(createDirectoryIfNeeded(root() / "folder"));
    EXPECT_TRUE(fs::exists(root() / "folder" / "a.txt"));
    // Missing parents are made.
    EXPECT_FALSE(createDirectoryIfNeeded(root() / "new" / "deeper"));
    EXPECT_TRUE(fs::is_directory(root() / "new" / "deeper"));
    // A parent that is a file fails.
    EXPECT_TRUE(createDirectoryIfNeeded(root() / "file.txt" / "below"));

    EXPECT_FALSE(removeIfReachable(root() / "missing"));
    EXPECT_FALSE(removeIfReachable(root() / "folder"));
    EXPECT_FALSE(fs::exists(root() / "folder"));
}

TEST_F(FileOperationsTests, ListingAFolderAndAnythingElse)
{
    struct Case {
        fs::path path;
        bool recursive;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {root() / "file.txt", false, {}},
        {root() / "file.txt", true, {}},
        {root() / "missing", false, {}},
        {root() / "folder", false, {"a.txt", "inner"}},
        {root() / "folder", true, {"a.txt", "inner", "inner/.hidden", "inner/b.txt"}},
    };
    for (const auto& item : cases) {
        const auto listed = directoryContents(item.path, item.recursive);
        ASSERT_TRUE(listed.isSuccess()) << item.path;
        EXPECT_EQ(names(listed.value(), item.path), item.expected) << item.path << " " << item.recursive;
    }
}

TEST_F(FileOperationsTests, ResourceValues)
{
    struct Case {
        fs::path path;
        bool reachable;
        bool directory;
        bool hidden;
        std::optional<std::uintmax_t> size; // absent: fails
    };
    const std::vector<Case> cases = {
        {root() / "file.txt", true, false, false, 5},
        {root() / "folder", true, true, false, 0},
        {root() / "folder" / "inner" / ".hidden", true, true, true, 0},
        {root() / "missing", false, false, false, std::nullopt},
        {root() / ".missing", false, false, true, std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(isReachable(item.path), item.reachable) << item.path;
        EXPECT_EQ(isDirectory(item.path), item.directory) << item.path;
        EXPECT_EQ(isHidden(item.path), item.hidden) << item.path;
        EXPECT_EQ(fileSize(item.path).successValue(), item.size) << item.path;
        EXPECT_EQ(modificationDate(item.path).has_value(), item.reachable) << item.path;
        EXPECT_EQ(canonicalPath(item.path).has_value(), item.reachable) << item.path;
    }

    const auto date = std::chrono::file_clock::now() - std::chrono::hours(30);
    fs::last_write_time(root() / "file.txt", date);
    EXPECT_EQ(modificationDate(root() / "file.txt"), std::chrono::file_clock::to_sys(date));
    fs::create_symlink(root() / "folder", root() / "link");
    EXPECT_EQ(canonicalPath(root() / "link" / ".." / "link"), fs::canonical(root() / "folder").string());
}

TEST(EntityTypeTests, RawValuesAreTheExactCaseNames)
{
    const std::vector<std::pair<std::string, std::optional<EntityType>>> cases
        = {{"package", EntityType::package}, {"page", EntityType::page}, {"component", EntityType::component},
            {"Page", std::nullopt}, {"PAGE", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(foundation::fromRawValue<EntityType>(text), expected) << text;
    const auto all = foundation::allCases<EntityType>();
    EXPECT_EQ(std::vector<EntityType>(all.begin(), all.end()),
        (std::vector<EntityType>{EntityType::package, EntityType::page, EntityType::component}));
}

TEST(FileExtensionTests, ExtensionsAreReplacedInPlaceAndComparedExactly)
{
    const fs::path package = "/data/packages/X.qvpkg";
    EXPECT_EQ(FileExtension::replacing(package, FileExtension::rtps), "/data/packages/X.rtps");
    EXPECT_EQ(FileExtension::replacing(package, FileExtension::spage), "/data/packages/X.spage");
    EXPECT_EQ(FileExtension::appending("/data/packages/X", FileExtension::qvpkg), package);

    testsupport::TempFolder temp("content-extensions");
    fs::create_directories(temp.path() / "X.QVPKG");
    fs::create_directories(temp.path() / "Y.qvpkg");
    std::vector<std::string> packages;
    for (const auto& item : fs::directory_iterator(temp.path())) {
        if (FileExtension::matches(item.path(), FileExtension::qvpkg))
            packages.push_back(item.path().filename());
    }
    EXPECT_EQ(packages, std::vector<std::string>{"Y.qvpkg"});
    EXPECT_FALSE(FileExtension::matches("qvpkg", FileExtension::qvpkg));
}

TEST(PlatformErrorTests, URLErrorsCarryTheirCodeAndTexts)
{
    const auto described
        = PlatformError::url(PlatformError::cannotParseResponse, "Failed to convert JSON to dictionary");
    EXPECT_EQ(described.domain, "NSURLErrorDomain");
    EXPECT_EQ(described.code, -1017);
    EXPECT_EQ(described.localizedDescription(), "Failed to convert JSON to dictionary");
    EXPECT_EQ(described.failureReason(), std::nullopt);

    const auto bare = PlatformError::url(PlatformError::cannotCreateFile);
    EXPECT_TRUE(bare.userInfo.empty());
    EXPECT_EQ(bare.localizedDescription(), "The operation couldn't be completed. (NSURLErrorDomain error -3000.)");
    EXPECT_EQ(PlatformError::url(PlatformError::cannotWriteToFile).code, -3003);
}

} // namespace

// A package file handed over in pieces: the same bytes and the same refusals as reading it whole,
// and no more pieces once the reader has had enough.
TEST_F(FileOperationsTests, PackageFilesReadInPiecesAsWhole)
{
    std::string large;
    for (int line = 0; large.size() < 700 * 1024; ++line)
        large += "line " + std::to_string(line) + "\n";
    write(root() / "large.json", large);
    for (const auto& name : {"large.json", "file.txt"}) {
        std::string joined;
        int pieces = 0;
        EXPECT_FALSE(readPackageFileInPieces(root() / name, [&](std::string_view piece) {
            joined.append(piece);
            ++pieces;
            return true;
        })) << name;
        ASSERT_TRUE(readPackageFile(root() / name).isSuccess()) << name;
        EXPECT_EQ(joined, readPackageFile(root() / name).value()) << name;
        EXPECT_GE(pieces, joined.size() > 256 * 1024 ? 3 : 1) << name;
    }
    int pieces = 0;
    EXPECT_FALSE(readPackageFileInPieces(root() / "large.json", [&](std::string_view) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);

    // What is not a regular file, or not there, fails alike both ways, before any piece.
    for (const auto& name : {"folder", "missing.json"}) {
        const auto failure = readPackageFileInPieces(root() / name, [](std::string_view) {
            ADD_FAILURE() << "a piece of what cannot be read";
            return true;
        });
        ASSERT_TRUE(failure) << name;
        ASSERT_TRUE(readPackageFile(root() / name).isFailure()) << name;
        EXPECT_EQ(failure->description(), readPackageFile(root() / name).error().description()) << name;
    }
}
