#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/folders/ArchiveExtraction.h"
#include "app/folders/tests/ZipMaker.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using vitrane::app::ArchiveExtractionError;
using vitrane::app::ArchiveLimits;
using vitrane::app::extractArchive;
using Kind = ArchiveExtractionError::Kind;

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t countEntries(const fs::path& folder)
{
    std::error_code ignored;
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        ++count;
    return count;
}

class ArchiveExtractionTest : public ::testing::Test {
protected:
    fs::path archive() const { return folder_.path() / "test.zip"; }
    fs::path destination() const { return folder_.path() / "out" / "testPackage"; }
    fs::path outside() const { return folder_.path() / "out"; }

    testsupport::TempFolder folder_{"archive-extraction"};
};

TEST_F(ArchiveExtractionTest, UnzipsFoldersAndFilesReplacingWhatIsThere)
{
    ASSERT_TRUE(appfolderstests::makeZip(archive(),
        {{"a.qvpkg/", ""}, {"a.qvpkg/manifest.json", "{\"id\":1}"}, {"b.qvpkg/nested/deep.txt", "deep"},
            {"./top.txt", "new"}}));
    fs::create_directories(destination());
    std::ofstream(destination() / "top.txt") << "old content that is longer";

    EXPECT_EQ(extractArchive(archive(), destination()), std::nullopt);
    EXPECT_EQ(readText(destination() / "a.qvpkg" / "manifest.json"), "{\"id\":1}");
    EXPECT_EQ(readText(destination() / "b.qvpkg" / "nested" / "deep.txt"), "deep");
    EXPECT_EQ(readText(destination() / "top.txt"), "new");
}

struct RefusedArchive {
    const char* label;
    std::vector<appfolderstests::ZipEntry> entries;
    ArchiveLimits limits;
    Kind kind;
};

void PrintTo(const RefusedArchive& refused, std::ostream* out)
{
    *out << refused.label;
}

class RefusedArchiveTest : public ArchiveExtractionTest, public ::testing::WithParamInterface<RefusedArchive> { };

// Each archive holds harmless entries first: the whole archive is checked before anything is written.
TEST_P(RefusedArchiveTest, WritesNothingAnywhere)
{
    const auto& refused = GetParam();
    auto entries = std::vector<appfolderstests::ZipEntry>{{"first.qvpkg/manifest.json", "{}"}};
    entries.insert(entries.end(), refused.entries.begin(), refused.entries.end());
    ASSERT_TRUE(appfolderstests::makeZip(archive(), entries));

    auto problem = extractArchive(archive(), destination(), refused.limits);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, refused.kind);
    EXPECT_FALSE(fs::exists(destination() / "first.qvpkg"));
    EXPECT_EQ(countEntries(folder_.path()), 1u) << "only the archive itself";
}

ArchiveLimits smallLimits(std::size_t entries, std::uint64_t entryBytes, std::uint64_t totalBytes)
{
    return ArchiveLimits{entries, entryBytes, totalBytes};
}

INSTANTIATE_TEST_SUITE_P(ArchiveExtraction, RefusedArchiveTest,
    ::testing::Values(RefusedArchive{"absolute", {{"/tmp/escape.txt", "x"}}, {}, Kind::unsafeEntry},
        RefusedArchive{"parent", {{"../escape.txt", "x"}}, {}, Kind::unsafeEntry},
        RefusedArchive{"nestedParent", {{"a/b/../../../escape.txt", "x"}}, {}, Kind::unsafeEntry},
        RefusedArchive{"backslashParent", {{"a\\..\\..\\escape.txt", "x"}}, {}, Kind::unsafeEntry},
        RefusedArchive{"link", {{"first.qvpkg/link", "/etc/passwd", true}}, {}, Kind::unsafeEntry},
        RefusedArchive{"modeBitsHostLink", {{"first.qvpkg/link", "/etc/passwd", true, 19}}, {}, Kind::unsafeEntry},
        RefusedArchive{"tooManyEntries", {{"b", "1"}, {"c", "2"}}, smallLimits(2, 100, 100), Kind::tooLarge},
        RefusedArchive{"entryTooLarge", {{"big", std::string(101, 'x')}}, smallLimits(10, 100, 1000), Kind::tooLarge},
        RefusedArchive{"totalTooLarge", {{"b", std::string(60, 'x')}, {"c", std::string(60, 'y')}},
            smallLimits(10, 100, 100), Kind::tooLarge}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiveExtractionTest, NeverWritesThroughALinkAlreadyInTheDestination)
{
    fs::create_directories(destination());
    fs::create_directories(folder_.path() / "elsewhere");
    fs::create_directory_symlink(folder_.path() / "elsewhere", destination() / "pkg.qvpkg");
    std::ofstream(folder_.path() / "elsewhere" / "victim.txt") << "keep";
    fs::create_symlink(folder_.path() / "elsewhere" / "victim.txt", destination() / "victim.txt");
    ASSERT_TRUE(appfolderstests::makeZip(archive(), {{"victim.txt", "replaced"}, {"pkg.qvpkg/manifest.json", "{}"}}));

    auto problem = extractArchive(archive(), destination());
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, Kind::writeFailed);
    EXPECT_EQ(problem->entry, "pkg.qvpkg/manifest.json");
    // The link was replaced by a file of its own; its target is untouched.
    EXPECT_EQ(readText(folder_.path() / "elsewhere" / "victim.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(destination() / "victim.txt"));
    EXPECT_FALSE(fs::exists(folder_.path() / "elsewhere" / "manifest.json"));
}

TEST_F(ArchiveExtractionTest, RefusesWhatIsNoArchive)
{
    std::ofstream(archive()) << "not a zip archive";
    EXPECT_EQ(extractArchive(archive(), destination()), (ArchiveExtractionError{Kind::cannotOpen, {}}));
    EXPECT_EQ(
        extractArchive(folder_.path() / "missing.zip", destination()), (ArchiveExtractionError{Kind::cannotOpen, {}}));
    EXPECT_FALSE(fs::exists(destination()));
}

} // namespace
