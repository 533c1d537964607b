#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "content/archive/ArchiveError.h"
#include "content/archive/ZipExtraction.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/archive/tests/Zip64TestArchive.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;
using namespace archivetests;

namespace {

class ZipExtractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(destination());
        writeFile(outside() / "kept.txt", "outside");
    }
    fs::path destination() const { return folder_.path() / "content_data"; }
    fs::path outside() const { return folder_.path() / "outside"; }
    fs::path archiveOf(const std::vector<ZipEntry>& entries)
    {
        const auto path = folder_.path() / "archive.zip";
        writeFile(path, makeZip(entries));
        return path;
    }

    testsupport::TempFolder folder_{"zip-extraction"};
};

TEST_F(ZipExtractionTest, EntriesUnpackIntoTheirFoldersReplacingFiles)
{
    writeFile(destination() / "en_US.json", "old");
    const auto failure = extractZipArchive(archiveOf({{"en_US.json", R"({"a":1})"}, {"images/", ""},
                                               {"images/small/logo.txt", "logo"}, {"./de_DE.json", "{}"}}),
        destination());
    ASSERT_FALSE(failure) << failure->description();
    EXPECT_EQ(filesBelow(destination()),
        (std::map<std::string, std::string>{{"en_US.json", R"({"a":1})"}, {"images/", ""}, {"images/small/", ""},
            {"images/small/logo.txt", "logo"}, {"de_DE.json", "{}"}}));

    // The same from bytes in memory; bytes that are no archive unpack nothing.
    const auto archive = makeZip({{"en_US.json", "new"}, {"images/small/icon.txt", "icon"}});
    ASSERT_FALSE(extractZipArchive(std::string_view(archive), destination()));
    EXPECT_EQ(readFile(destination() / "en_US.json"), "new");
    EXPECT_EQ(readFile(destination() / "images/small/icon.txt"), "icon");
    for (const std::string bytes : {"", "PK\x03\x04 not an archive"}) {
        const auto failure = extractZipArchive(std::string_view(bytes), destination());
        ASSERT_TRUE(failure && failure->is<ArchiveError>());
        EXPECT_EQ(failure->as<ArchiveError>()->kind, ArchiveError::Kind::notAnArchive);
    }
}

TEST_F(ZipExtractionTest, UnsafeOrOversizedArchivesAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        ArchiveError::Kind kind;
        ArchiveLimits limits{};
    };
    const std::vector<Case> cases = {
        {"absolute", {{"fine.json", "1"}, {"/tmp/absolute.json", "x"}}, ArchiveError::Kind::unsafeEntry},
        {"parent", {{"fine.json", "1"}, {"../outside/escaped.json", "x"}}, ArchiveError::Kind::unsafeEntry},
        {"inner parent", {{"fine.json", "1"}, {"a/../../escaped.json", "x"}}, ArchiveError::Kind::unsafeEntry},
        {"link", {{"fine.json", "1"}, {"link", "../outside", true}}, ArchiveError::Kind::unsafeEntry},
        {"too many", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, ArchiveError::Kind::tooLarge, {.maximumEntries = 2}},
        {"too large", {{"a", "12345"}, {"b", "67890"}}, ArchiveError::Kind::tooLarge, {.maximumTotalBytes = 8}},
        {"announced bomb", {{"fine.json", "1"}, {"bomb", "abc", false, std::uint64_t{3} << 30}},
            ArchiveError::Kind::tooLarge},
    };
    for (const auto inMemory : {false, true})
        for (const auto& test : cases) {
            const auto failure = inMemory
                ? extractZipArchive(std::string_view(makeZip(test.entries)), destination(), test.limits)
                : extractZipArchive(archiveOf(test.entries), destination(), test.limits);
            ASSERT_TRUE(failure) << test.what << (inMemory ? " (in memory)" : "");
            ASSERT_TRUE(failure->is<ArchiveError>()) << test.what << ": " << failure->description();
            EXPECT_EQ(failure->as<ArchiveError>()->kind, test.kind) << test.what;
            EXPECT_TRUE(filesBelow(destination()).empty()) << test.what;
            EXPECT_EQ(filesBelow(outside()), (std::map<std::string, std::string>{{"kept.txt", "outside"}}))
                << test.what;
            EXPECT_FALSE(fs::exists("/tmp/absolute.json")) << test.what;
        }
}

// minizip misreads every entry here (a size of 4294967295, a stored entry read past its end, no
// local header at the marked offset); each unpacks whole, from a file and from memory, and the
// limit counts its true size.
TEST_F(ZipExtractionTest, Zip64EntriesUnpackWithTheirTrueSizes)
{
    const auto forced = zip64tests::sampleBytes(200000, 1);
    const auto stored = zip64tests::sampleBytes(70000, 2);
    const auto archive = zip64tests::zip64Archive({
        {.name = "en_US.json", .bytes = forced, .otherBlocksFirst = true},
        {.name = "images/stored.bin", .bytes = stored, .deflated = false, .marksCompressedSize = true},
        {.name = "every.txt", .bytes = "every field", .marksCompressedSize = true, .marksOffset = true},
    });
    const auto path = folder_.path() / "archive.zip";
    writeFile(path, archive);
    const auto extract = [&](int way, const ArchiveLimits& limits) {
        ExtractedItems written;
        switch (way) {
        case 0:
            return extractZipArchive(path, destination(), limits);
        case 1:
            return extractZipArchive(std::string_view(archive), destination(), limits);
        default:
            auto failure = extractZipArchive(std::string_view(archive), destination(), limits, written);
            EXPECT_EQ(written.files.size(), failure ? 0u : 3u);
            return failure;
        }
    };
    for (const int way : {0, 1, 2}) {
        fs::remove_all(destination());
        fs::create_directories(destination());
        const auto failure = extract(way, {.maximumTotalBytes = 270011});
        ASSERT_FALSE(failure) << way << ": " << failure->description();
        EXPECT_TRUE(filesBelow(destination())
            == (std::map<std::string, std::string>{
                {"en_US.json", forced}, {"images/", ""}, {"images/stored.bin", stored}, {"every.txt", "every field"}}))
            << way;

        const auto refused = extract(way, {.maximumTotalBytes = 270010});
        ASSERT_TRUE(refused && refused->is<ArchiveError>()) << way;
        EXPECT_EQ(*refused->as<ArchiveError>(), (ArchiveError{ArchiveError::Kind::tooLarge, "every.txt"})) << way;
    }
}

TEST_F(ZipExtractionTest, BrokenZip64EntriesAreRefusedNamingTheEntry)
{
    struct Case {
        const char* what;
        zip64tests::Entry entry;
        // Found before anything is written, or only while the entry is read.
        bool foundFirst;
    };
    const std::vector<Case> cases = {
        {"marked without the field", {.name = "b.txt", .bytes = "b", .zip64FieldBytes = 0}, true},
        {"field too short", {.name = "b.txt", .bytes = "b", .marksCompressedSize = true, .zip64FieldBytes = 12}, true},
        {"wrong checksum", {.name = "b.txt", .bytes = "b", .announcedCrc = 7}, false},
        {"more bytes than announced", {.name = "b.txt", .bytes = std::string(100, 'b'), .announcedSize = 10}, false},
        {"fewer bytes than announced", {.name = "b.txt", .bytes = std::string(10, 'b'), .announcedSize = 100}, false},
    };
    for (const auto& test : cases) {
        fs::remove_all(destination());
        fs::create_directories(destination());
        const auto archive = zip64tests::zip64Archive({{.name = "a.txt", .bytes = "a"}, test.entry});
        const auto failure = extractZipArchive(std::string_view(archive), destination());
        ASSERT_TRUE(failure && failure->is<ArchiveError>()) << test.what;
        EXPECT_EQ(*failure->as<ArchiveError>(), (ArchiveError{ArchiveError::Kind::damaged, "b.txt"})) << test.what;
        const std::map<std::string, std::string> written = test.foundFirst
            ? std::map<std::string, std::string>{}
            : std::map<std::string, std::string>{{"a.txt", "a"}};
        EXPECT_EQ(filesBelow(destination()), written) << test.what;
    }
}

TEST_F(ZipExtractionTest, LinksAlreadyInTheDestinationAreNotFollowed)
{
    fs::create_directory_symlink(outside(), destination() / "linked");
    fs::create_symlink(outside() / "kept.txt", destination() / "kept.txt");

    auto failure = extractZipArchive(archiveOf({{"linked/escaped.json", "x"}}), destination());
    ASSERT_TRUE(failure);
    ASSERT_TRUE(failure->is<ArchiveError>());
    EXPECT_EQ(failure->as<ArchiveError>()->kind, ArchiveError::Kind::unsafeEntry);

    // A file entry replaces the link in its place.
    failure = extractZipArchive(archiveOf({{"kept.txt", "inside"}}), destination());
    ASSERT_FALSE(failure) << failure->description();
    EXPECT_FALSE(fs::is_symlink(destination() / "kept.txt"));
    EXPECT_EQ(readFile(destination() / "kept.txt"), "inside");
    EXPECT_EQ(filesBelow(outside()), (std::map<std::string, std::string>{{"kept.txt", "outside"}}));
}

TEST_F(ZipExtractionTest, WhatIsNoArchiveFails)
{
    for (const std::string bytes : {"", "PK\x03\x04 not really", "plain text"}) {
        const auto path = folder_.path() / "bytes.zip";
        writeFile(path, bytes);
        const auto failure = extractZipArchive(path, destination());
        ASSERT_TRUE(failure);
        ASSERT_TRUE(failure->is<ArchiveError>());
        EXPECT_EQ(failure->as<ArchiveError>()->kind, ArchiveError::Kind::notAnArchive);
    }
    EXPECT_TRUE(filesBelow(destination()).empty());
}

} // namespace
