#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "content/archive/ArchiveError.h"
#include "content/archive/ZipExtraction.h"
#include "content/archive/tests/ArchiveTestSupport.h"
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
