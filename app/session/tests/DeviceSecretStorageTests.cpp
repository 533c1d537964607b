#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/folders/tests/TestRecorders.h"
#include "app/session/DeviceSecretStorage.h"
#include "foundation/keychain/Keychain.h"
#include "platform/identity/AppIdentity.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using appfolderstests::LogRecorder;
using vitrane::app::DeviceSecretStorage;

std::string readWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class DeviceSecretStorageTest : public ::testing::Test {
protected:
    fs::path packages() const { return folder_.path() / "PLNPersistentData" / "packages"; }
    fs::path secretFile() const { return packages() / ".shared-secret.txt"; }

    DeviceSecretStorage makeStorage() const
    {
        return DeviceSecretStorage([this] { return packages(); }, store_);
    }

    void saveLegacyItem(const std::string& secret) const
    {
        const auto bundle = platform::AppIdentity::current().bundleIdentifier;
        foundation::Keychain keychain(bundle, std::nullopt, store_);
        ASSERT_TRUE(keychain.savePassword(secret, bundle + ".deviceSharedSecretKey").isSuccess());
    }

    void writeFile(const std::string& text) const
    {
        fs::create_directories(packages());
        std::ofstream(secretFile(), std::ios::binary) << text;
    }

    testsupport::TempFolder folder_{"device-secret"};
    std::shared_ptr<platform::SecretStore> store_ = platform::SecretStore::makeFileStore(folder_.path() / "secrets");
};

TEST_F(DeviceSecretStorageTest, WritesOneJSONStringThatReadsBackUnchanged)
{
    const std::string secret = "a \"quoted\" back\\slash é";
    {
        LogRecorder log;
        auto storage = makeStorage();
        storage.setDeviceSharedSecretKey(secret);
        EXPECT_EQ(log.messages(), std::vector<std::string>{"Device shared secret saved to disk"});
        EXPECT_EQ(readWhole(secretFile()), R"("a \"quoted\" back\\slash é")");
    }
    LogRecorder log;
    auto fresh = makeStorage();
    EXPECT_EQ(fresh.deviceSharedSecretKey(), secret);
    EXPECT_EQ(fresh.deviceSharedSecretKey(), secret);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Device shared secret loaded from disk"});
}

// A crash while the file is written must not lose the device's registration, and the secret is
// the user's alone.
TEST_F(DeviceSecretStorageTest, ReplacesTheFileWholeReadableByTheUserAlone)
{
    writeFile(R"("old secret")");
    ::chmod(secretFile().c_str(), 0644);
    const auto earlierName = folder_.path() / "earlier";
    fs::create_hard_link(secretFile(), earlierName);

    auto storage = makeStorage();
    storage.setDeviceSharedSecretKey("new secret");
    struct stat status { };
    ASSERT_EQ(::stat(secretFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The old file was replaced, not written over: its other name still holds the old bytes.
    EXPECT_EQ(readWhole(earlierName), R"("old secret")");
    EXPECT_EQ(readWhole(secretFile()), R"("new secret")");
    for (const auto& entry : fs::directory_iterator(packages()))
        EXPECT_EQ(entry.path().filename(), ".shared-secret.txt");
}

TEST_F(DeviceSecretStorageTest, FallsBackToTheOlderItemWithoutWritingTheFile)
{
    saveLegacyItem("from the keychain");
    for (const std::string content : {"", "bare-word", "42", R"({"secret": "x"})", "\"unterminated"}) {
        writeFile(content);
        LogRecorder log;
        auto storage = makeStorage();
        EXPECT_EQ(storage.deviceSharedSecretKey(), "from the keychain") << content;
        EXPECT_EQ(log.messages(), std::vector<std::string>{"Device shared secret loaded from Keychain"});
        EXPECT_EQ(readWhole(secretFile()), content);
    }
}

TEST_F(DeviceSecretStorageTest, WithNeitherEveryReadTriesBothAgain)
{
    auto storage = makeStorage();
    EXPECT_EQ(storage.deviceSharedSecretKey(), std::nullopt);
    saveLegacyItem("later item");
    EXPECT_EQ(storage.deviceSharedSecretKey(), "later item");

    auto other = makeStorage();
    EXPECT_EQ(other.deviceSharedSecretKey(), "later item");
    writeFile(R"("later file")");
    auto third = makeStorage();
    EXPECT_EQ(third.deviceSharedSecretKey(), "later file");
}

TEST_F(DeviceSecretStorageTest, ClearingRemovesTheFileOnlyAndSilently)
{
    saveLegacyItem("kept item");
    LogRecorder log;
    auto storage = makeStorage();
    storage.setDeviceSharedSecretKey(std::nullopt);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(storage.deviceSharedSecretKey(), "kept item");

    storage.setDeviceSharedSecretKey("set");
    EXPECT_TRUE(fs::exists(secretFile()));
    storage.setDeviceSharedSecretKey(std::nullopt);
    EXPECT_FALSE(fs::exists(secretFile()));
    // The older item is never touched.
    auto fresh = makeStorage();
    EXPECT_EQ(fresh.deviceSharedSecretKey(), "kept item");
}

TEST_F(DeviceSecretStorageTest, AFailedWriteIsLoggedAndTheValueKeptForThisRun)
{
    fs::create_directories(packages().parent_path());
    std::ofstream(packages()) << "a file where the folder belongs";
    LogRecorder log;
    auto storage = makeStorage();
    storage.setDeviceSharedSecretKey("in memory");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().front().first, foundation::logging::Level::error);
    EXPECT_TRUE(log.messages().front().starts_with("Could not save device shared secret: "));
    EXPECT_EQ(log.messages().front().find("in memory"), std::string::npos);
    EXPECT_EQ(storage.deviceSharedSecretKey(), "in memory");
}

} // namespace

// Read as the secret store reads its files: a name planted as a link is not followed (to a file
// another user controls, say), and a file someone widened is the user's alone again.
TEST_F(DeviceSecretStorageTest, ReadsOnlyAFileOfItsOwnNeverThroughALink)
{
    fs::create_directories(packages());
    const auto planted = folder_.path() / "planted.txt";
    std::ofstream(planted, std::ios::binary) << R"("a planted secret")";
    fs::create_symlink(planted, secretFile());
    {
        LogRecorder log;
        auto storage = makeStorage();
        EXPECT_EQ(storage.deviceSharedSecretKey(), std::nullopt);
        EXPECT_TRUE(log.messages().empty());
    }
    fs::remove(secretFile());

    writeFile(R"("own secret")");
    ::chmod(secretFile().c_str(), 0644);
    auto storage = makeStorage();
    EXPECT_EQ(storage.deviceSharedSecretKey(), "own secret");
    struct stat status { };
    ASSERT_EQ(::stat(secretFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Where secrets are kept is said when it is not the desktop's Secret Service.
TEST(DeviceSecretStorage, AFileStoreIsNamedInAWarning)
{
    testsupport::TempFolder folder{"secret-warning"};
    const auto files = platform::SecretStore::makeFileStore(folder.path() / "secrets");
    const auto warning = vitrane::app::secretStoreWarning(*files, folder.path() / "secrets");
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->find("No unlocked Secret Service"), std::string::npos) << *warning;
    EXPECT_NE(warning->find((folder.path() / "secrets").string()), std::string::npos) << *warning;
    if (const auto service = platform::SecretStore::makeSecretServiceStore())
        EXPECT_FALSE(vitrane::app::secretStoreWarning(*service, folder.path() / "secrets"));
}
