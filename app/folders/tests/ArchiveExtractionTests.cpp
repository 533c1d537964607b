#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/folders/ArchiveExtraction.h"
#include "app/folders/tests/ZipMaker.h"
#include "content/archive/tests/Zip64TestArchive.h"
#include "testsupport/FullDisk.h"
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
    ArchiveLimits limits;
    limits.maxEntries = entries;
    limits.maxEntryBytes = entryBytes;
    limits.maxTotalBytes = totalBytes;
    return limits;
}

// Only the folder "first.qvpkg" and what lies below it may be unpacked.
ArchiveLimits onlyFirst()
{
    ArchiveLimits limits;
    limits.onlyFolder = "first.qvpkg";
    return limits;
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
            smallLimits(10, 100, 100), Kind::tooLarge},
        RefusedArchive{"plantedFile", {{"Configuration.plist", "planted"}}, onlyFirst(), Kind::foreignEntry},
        RefusedArchive{"plantedHiddenFile", {{".shared-secret.txt", "planted"}}, onlyFirst(), Kind::foreignEntry},
        RefusedArchive{"secondPackage", {{"0.qvpkg/manifest.json", "{}"}}, onlyFirst(), Kind::foreignEntry},
        RefusedArchive{"plantedFolder", {{"B.qvpkg/", ""}}, onlyFirst(), Kind::foreignEntry},
        RefusedArchive{"backslashBeside", {{"other\\manifest.json", "{}"}}, onlyFirst(), Kind::foreignEntry},
        RefusedArchive{"fileNamedLikeTheFolder", {{"first.qvpkg", "not a folder"}}, onlyFirst(), Kind::foreignEntry}),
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

TEST_F(ArchiveExtractionTest, TheOnlyFolderMayBeUnpackedWithItsFolderEntryOrWithout)
{
    ASSERT_TRUE(appfolderstests::makeZip(
        archive(), {{"first.qvpkg/", ""}, {"first.qvpkg/manifest.json", "{}"}, {"./first.qvpkg/pages/a.json", "a"}}));
    EXPECT_EQ(extractArchive(archive(), destination(), onlyFirst()), std::nullopt);
    EXPECT_EQ(readText(destination() / "first.qvpkg" / "pages" / "a.json"), "a");
}

// A small archive of zeros that unpacks to more than the disk has free is refused before its first
// byte is written, and the disk keeps its margin: a file can still be written there afterwards.
TEST_F(ArchiveExtractionTest, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeUnpacking)
{
    testsupport::FullDisk disk(2 * 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    const auto target = disk.path() / "packages-staging";
    ASSERT_TRUE(appfolderstests::makeZip(archive(),
        {{"first.qvpkg/manifest.json", "{}"}, {"first.qvpkg/zeros.bin", std::string(3 * 1024 * 1024, '\0')}}));
    ASSERT_LT(fs::file_size(archive()), 64u * 1024) << "a bomb, not a large archive";

    const auto problem = extractArchive(archive(), target, onlyFirst());
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, Kind::noSpace);
    EXPECT_FALSE(fs::exists(target)) << "nothing is written";

    // What fits beside the margin is unpacked.
    ASSERT_TRUE(appfolderstests::makeZip(
        archive(), {{"first.qvpkg/manifest.json", "{}"}, {"first.qvpkg/zeros.bin", std::string(256 * 1024, '\0')}}));
    EXPECT_EQ(extractArchive(archive(), target, onlyFirst()), std::nullopt);
    EXPECT_EQ(fs::file_size(target / "first.qvpkg" / "zeros.bin"), 256u * 1024);
    std::ofstream(disk.path() / "settings.plist") << std::string(64 * 1024, 's');
    EXPECT_EQ(fs::file_size(disk.path() / "settings.plist"), 64u * 1024);

    // A zip64 entry counts with its own size, not minizip's 4294967295.
    std::ofstream(archive(), std::ios::binary)
        << zip64tests::zip64Archive({{.name = "first.qvpkg/zip64.bin", .bytes = std::string(256 * 1024, 'z')}});
    EXPECT_EQ(extractArchive(archive(), target, onlyFirst()), std::nullopt);
    EXPECT_EQ(fs::file_size(target / "first.qvpkg" / "zip64.bin"), 256u * 1024);
    std::ofstream(archive(), std::ios::binary)
        << zip64tests::zip64Archive({{.name = "first.qvpkg/zip64.bin", .bytes = std::string(3 * 1024 * 1024, 'z')}});
    EXPECT_EQ(extractArchive(archive(), target, onlyFirst()), (ArchiveExtractionError{Kind::noSpace, {}}));
}

TEST(ArchiveFreeSpace, TheMarginIsATwentiethBetweenOneAndSixtyFourMebibytes)
{
    constexpr std::uint64_t mebibyte = 1024 * 1024;
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases{{0, mebibyte}, {2 * mebibyte, mebibyte},
        {100 * mebibyte, 5 * mebibyte}, {std::uint64_t{4} << 30, 64 * mebibyte}};
    for (const auto& [size, margin] : cases)
        EXPECT_EQ(vitrane::app::freeSpaceMargin(size), margin) << size;
}

// minizip misreads every entry here (a size of 4294967295, a stored entry read past its end, no
// local header at the marked offset); each unpacks whole, within limits far below that size.
TEST_F(ArchiveExtractionTest, Zip64EntriesUnpackWithTheirTrueSizes)
{
    const auto forced = zip64tests::sampleBytes(200000, 1);
    const auto stored = zip64tests::sampleBytes(70000, 2);
    std::ofstream(archive(), std::ios::binary) << zip64tests::zip64Archive({
        {.name = "first.qvpkg/forced.txt", .bytes = forced, .otherBlocksFirst = true},
        {.name = "first.qvpkg/stored.bin", .bytes = stored, .deflated = false, .marksCompressedSize = true},
        {.name = "first.qvpkg/every.txt", .bytes = "every field", .marksCompressedSize = true, .marksOffset = true},
    });
    auto limits = onlyFirst();
    limits.maxEntryBytes = 200000;
    limits.maxTotalBytes = 270011;

    EXPECT_EQ(extractArchive(archive(), destination(), limits), std::nullopt);
    EXPECT_TRUE(readText(destination() / "first.qvpkg" / "forced.txt") == forced);
    EXPECT_TRUE(readText(destination() / "first.qvpkg" / "stored.bin") == stored);
    EXPECT_EQ(readText(destination() / "first.qvpkg" / "every.txt"), "every field");

    limits.maxTotalBytes = 270010;
    EXPECT_EQ(extractArchive(archive(), destination(), limits),
        (ArchiveExtractionError{Kind::tooLarge, "first.qvpkg/every.txt"}));
}

struct BrokenZip64 {
    const char* label;
    zip64tests::Entry entry;
    ArchiveExtractionError error;
    // Found before anything is written, or only while the entry is read.
    bool foundFirst;
};

void PrintTo(const BrokenZip64& broken, std::ostream* out)
{
    *out << broken.label;
}

class BrokenZip64Test : public ArchiveExtractionTest, public ::testing::WithParamInterface<BrokenZip64> { };

TEST_P(BrokenZip64Test, IsRefusedNamingTheEntry)
{
    const auto& broken = GetParam();
    std::ofstream(archive(), std::ios::binary)
        << zip64tests::zip64Archive({{.name = "first.txt", .bytes = "first"}, broken.entry});
    EXPECT_EQ(extractArchive(archive(), destination()), broken.error);
    EXPECT_EQ(fs::exists(destination() / "first.txt"), !broken.foundFirst);
}

INSTANTIATE_TEST_SUITE_P(ArchiveExtraction, BrokenZip64Test,
    ::testing::Values(BrokenZip64{"markedWithoutField", {.name = "b.txt", .bytes = "b", .zip64FieldBytes = 0},
                          {Kind::corrupt, "b.txt"}, true},
        BrokenZip64{"fieldTooShort",
            {.name = "b.txt", .bytes = "b", .marksCompressedSize = true, .zip64FieldBytes = 12},
            {Kind::corrupt, "b.txt"}, true},
        BrokenZip64{"overTheEntryLimit", {.name = "b.txt", .bytes = "b", .announcedSize = (std::uint64_t{4} << 30) + 1},
            {Kind::tooLarge, "b.txt"}, true},
        BrokenZip64{
            "wrongChecksum", {.name = "b.txt", .bytes = "b", .announcedCrc = 7}, {Kind::corrupt, "b.txt"}, false},
        BrokenZip64{"moreBytesThanAnnounced", {.name = "b.txt", .bytes = std::string(100, 'b'), .announcedSize = 10},
            {Kind::tooLarge, "b.txt"}, false},
        BrokenZip64{"fewerBytesThanAnnounced", {.name = "b.txt", .bytes = std::string(10, 'b'), .announcedSize = 100},
            {Kind::corrupt, "b.txt"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiveExtractionTest, RefusesWhatIsNoArchive)
{
    std::ofstream(archive()) << "not a zip archive";
    EXPECT_EQ(extractArchive(archive(), destination()), (ArchiveExtractionError{Kind::cannotOpen, {}}));
    EXPECT_EQ(
        extractArchive(folder_.path() / "missing.zip", destination()), (ArchiveExtractionError{Kind::cannotOpen, {}}));
    EXPECT_FALSE(fs::exists(destination()));
}

} // namespace
