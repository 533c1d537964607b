#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/support/AppResources.h"
#include "app/support/FileDigest.h"
#include "testsupport/TempFolder.h"

namespace file_digest_tests {

namespace fs = std::filesystem;

std::string oneShotDigest(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    EXPECT_EQ(length, 16U);
    std::string text;
    static constexpr char digits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
        const unsigned char byte = digest[i];
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text;
}

TEST(FileDigest, EqualsTheOneShotDigestOfTheBytes)
{
    const testsupport::TempFolder temp("file-digest");
    std::string large(10000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 + 7);
    for (const auto& bytes : {std::string(), std::string("abc"), std::string(4096, 'x'), large}) {
        const auto file = temp.path() / "file.bin";
        std::ofstream(file, std::ios::binary) << bytes;
        EXPECT_EQ(vitrane::app::md5HexDigest(file), oneShotDigest(bytes)) << bytes.size();
    }
    EXPECT_EQ(vitrane::app::md5HexDigest(temp.path() / "missing"), std::nullopt);
    // A read that fails (a folder opens but cannot be read) gives no digest, not that of no bytes.
    EXPECT_EQ(vitrane::app::md5HexDigest(temp.path()), std::nullopt);
}

TEST(AppResources, FirstCandidateHoldingTheFolderWins)
{
    const testsupport::TempFolder temp("app-resources");
    fs::create_directories(temp.path() / "b" / "VitraneApp_Resources");
    fs::create_directories(temp.path() / "c" / "VitraneApp_Resources");
    fs::create_directories(temp.path() / "a");
    std::ofstream(temp.path() / "a" / "VitraneApp_Resources") << "a file";
    EXPECT_EQ(vitrane::app::findAppResources(
                  {temp.path() / "missing", temp.path() / "a", temp.path() / "b", temp.path() / "c"}),
        temp.path() / "b" / "VitraneApp_Resources");
    EXPECT_EQ(vitrane::app::findAppResources({temp.path() / "a"}), std::nullopt);
    // The build lays the shipped resources out beside the test program.
    ASSERT_TRUE(vitrane::app::appResourcesFolder());
    EXPECT_TRUE(fs::is_regular_file(*vitrane::app::appResourcesFolder() / "Configuration.plist"));
}

} // namespace file_digest_tests
