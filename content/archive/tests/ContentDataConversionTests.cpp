#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "content/archive/ArchiveError.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/sealing/SealingError.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;
using namespace archivetests;

namespace {

const std::vector<ZipEntry> localeEntries
    = {{"en_US.json", R"({"title":"Hello"})"}, {"de_DE.json", R"({"title":"Hallo"})"}};

class ContentDataConversionTest : public testing::Test {
protected:
    fs::path contentData() const { return folder_.path() / "content_data"; }
    std::map<std::string, std::string> contents() const { return filesBelow(contentData()); }

    testsupport::TempFolder folder_{"content-conversion"};
};

TEST_F(ContentDataConversionTest, SealedFilesOpenAndUnpackWhateverTheCaseOfTheirExtension)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const auto sealed = sealedContent(makeZip(localeEntries));
    std::string lower = sealed;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [name, text] : {Case{"en_US.txt", sealed}, Case{"A.TXT", sealed}, Case{"b.Txt", "0x" + lower}}) {
        fs::remove_all(contentData());
        writeFile(contentData() / name, text);
        writeFile(contentData() / "notes.md", "kept");
        const auto failure = PackageArchiveReader::convertContentData(folder_.path(), testKey());
        ASSERT_FALSE(failure) << name << ": " << failure->description();
        EXPECT_EQ(contents(),
            (std::map<std::string, std::string>{
                {"en_US.json", R"({"title":"Hello"})"}, {"de_DE.json", R"({"title":"Hallo"})"}, {"notes.md", "kept"}}))
            << name;
    }
}

// Files of megabytes are read in pieces: every piece, and the prefix, read as the whole text would.
TEST_F(ContentDataConversionTest, LargeSealedFilesOpenWhateverTheirPrefixAndCase)
{
    std::string large(700 * 1024, '\0');
    std::uint64_t state = 88172645463325252ULL;
    for (auto& byte : large) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state);
    }
    const auto sealed = sealedContent(makeZip({{"large.bin", large}, {"en_US.json", "{}"}}));
    ASSERT_GT(sealed.size(), 1024U * 1024U);
    std::string lower = sealed;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& text : {sealed, "0x" + lower}) {
        fs::remove_all(contentData());
        writeFile(contentData() / "large.txt", text);
        const auto failure = PackageArchiveReader::convertContentData(folder_.path(), testKey());
        ASSERT_FALSE(failure) << failure->description();
        EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"large.bin", large}, {"en_US.json", "{}"}}));
    }
}

// What a kill would leave at any moment: a sealed file gone means every entry it held is in place
// whole. Watched from another thread while several files convert side by side.
TEST_F(ContentDataConversionTest, ASealedFileGoesOnlyOnceEverythingItHeldIsInPlace)
{
    std::map<std::string, std::vector<ZipEntry>> held;
    for (int file = 0; file < 4; ++file) {
        auto& entries = held["locale" + std::to_string(file) + ".txt"];
        for (int entry = 0; entry < 60; ++entry)
            entries.push_back({"f" + std::to_string(file) + "/e" + std::to_string(entry) + ".bin",
                std::string(30000, static_cast<char>('a' + entry % 26))});
        writeFile(contentData() / ("locale" + std::to_string(file) + ".txt"), sealedContent(makeZip(entries)));
    }
    const auto allInPlace = [&](const std::vector<ZipEntry>& entries) {
        return std::all_of(entries.begin(), entries.end(), [&](const ZipEntry& entry) {
            std::error_code error;
            return fs::file_size(contentData() / entry.name, error) == entry.content.size() && !error
                && readFile(contentData() / entry.name) == entry.content;
        });
    };
    std::atomic<bool> finished{false};
    std::atomic<int> violations{0};
    std::atomic<int> looks{0};
    std::thread watcher([&] {
        while (!finished) {
            for (const auto& [name, entries] : held) {
                if (!fs::exists(contentData() / name) && !allInPlace(entries))
                    ++violations;
            }
            ++looks;
        }
    });
    const auto failure = PackageArchiveReader::convertContentData(folder_.path(), testKey());
    finished = true;
    watcher.join();
    ASSERT_FALSE(failure) << failure->description();
    EXPECT_EQ(violations.load(), 0) << "in " << looks.load() << " looks";
    for (const auto& [name, entries] : held) {
        EXPECT_FALSE(fs::exists(contentData() / name)) << name;
        EXPECT_TRUE(allInPlace(entries)) << name;
    }
}

TEST_F(ContentDataConversionTest, NothingIsConvertedWithoutAKeyOrAFolder)
{
    EXPECT_FALSE(PackageArchiveReader::convertContentData(folder_.path(), testKey()));
    writeFile(folder_.path() / "content_data", "a file, not a folder");
    EXPECT_FALSE(PackageArchiveReader::convertContentData(folder_.path(), testKey()));
    fs::remove(folder_.path() / "content_data");

    const auto sealed = sealedContent(makeZip(localeEntries));
    writeFile(contentData() / "en_US.txt", sealed);
    EXPECT_FALSE(PackageArchiveReader::convertContentData(folder_.path(), EncryptionKey::shared()));
    EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"en_US.txt", sealed}}));
}

// With a key, only content sealed under it is unpacked: plain archives spelled in hexadecimal,
// content sealed under another key and damaged content fail and leave the file as it was.
TEST_F(ContentDataConversionTest, ContentThatDoesNotVerifyUnderTheKeyIsRefused)
{
    const auto archive = makeZip(localeEntries);
    auto damaged = sealedContent(archive);
    damaged[80] = damaged[80] == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string text;
        SealingError::Kind kind;
    };
    for (const auto& [what, text, kind] :
        {Case{"plain archive", hexString(foundation::bytesOf(archive)), SealingError::Kind::authenticationFailed},
            Case{"other key", sealedContent(archive, otherKey()), SealingError::Kind::authenticationFailed},
            Case{"damaged", damaged, SealingError::Kind::authenticationFailed},
            Case{"not hexadecimal", "not hexadecimal", SealingError::Kind::notABox},
            Case{"a stray character far in", std::string(3 * 1024 * 1024, 'a') + "g" + sealedContent(archive),
                SealingError::Kind::notABox},
            Case{"empty", "", SealingError::Kind::notABox}, Case{"prefix only", "0x", SealingError::Kind::notABox}}) {
        fs::remove_all(contentData());
        writeFile(contentData() / "en_US.txt", text);
        const auto failure = PackageArchiveReader::convertContentData(folder_.path(), testKey());
        ASSERT_TRUE(failure) << what;
        ASSERT_TRUE(failure->is<SealingError>()) << what << ": " << failure->description();
        EXPECT_EQ(failure->as<SealingError>()->kind, kind) << what;
        EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"en_US.txt", text}})) << what;
    }
}

TEST_F(ContentDataConversionTest, TheSealedFileStaysWhenItsArchiveCannotBeWritten)
{
    // An archive that does not unpack is kept as ".zip", which cannot be written here.
    const auto sealed = sealedContent(makeZip({{"fine.json", "{}"}, {"../escaped.json", "{}"}}));
    writeFile(contentData() / "en_US.txt", sealed);
    // A folder in the archive's place, so it cannot be written there.
    writeFile(contentData() / "en_US.zip" / "occupied", "x");
    const auto failure = PackageArchiveReader::convertContentData(folder_.path(), testKey());
    ASSERT_TRUE(failure);
    EXPECT_EQ(readFile(contentData() / "en_US.txt"), sealed);
}

TEST_F(ContentDataConversionTest, AnArchiveThatDoesNotUnpackStaysAsZip)
{
    // The pass-through key takes the bytes as they are: text that is no hexadecimal gives no bytes.
    const auto file = contentData() / "en_US.txt";
    writeFile(file, "not hexadecimal");
    auto failure = PackageArchiveReader::convertContentDataFile(file, EncryptionKey::shared(), contentData());
    ASSERT_TRUE(failure);
    ASSERT_TRUE(failure->is<ArchiveError>());
    EXPECT_EQ(failure->as<ArchiveError>()->kind, ArchiveError::Kind::notAnArchive);
    EXPECT_EQ(contents(), (std::map<std::string, std::string>{{"en_US.zip", ""}}));

    // A sealed archive with an entry that leaves the folder unpacks nothing.
    fs::remove_all(contentData());
    writeFile(file, sealedContent(makeZip({{"fine.json", "{}"}, {"../escaped.json", "{}"}})));
    failure = PackageArchiveReader::convertContentData(folder_.path(), testKey());
    ASSERT_TRUE(failure);
    ASSERT_TRUE(failure->is<ArchiveError>());
    EXPECT_EQ(failure->as<ArchiveError>()->kind, ArchiveError::Kind::unsafeEntry);
    EXPECT_FALSE(fs::exists(folder_.path() / "escaped.json"));
    EXPECT_EQ(contents().count("fine.json"), 0U);
}

} // namespace
