#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/daemon/ZudStoreDemoManager.h"
#include "app/folders/tests/TestHome.h"
#include "app/session/DeviceSecretStorage.h"
#include "app/session/LegacyItemsCopy.h"
#include "platform/secrets/SecretStore.h"

namespace {

namespace fs = std::filesystem;
using appfolderstests::TestHome;

// The secret and the older layout's copy in the application folders of a test home, on a computer
// that no device-management service manages.
class DefaultFolderSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHome::shared().clear();
        previous_ = vitrane::app::ZudStoreDemoManager::setShared(
            vitrane::app::ZudStoreDemoManager::make({nullptr, nullptr, TestHome::shared().documents()}));
        platform::SecretStore::setShared(platform::SecretStore::makeFileStore(TestHome::shared().home() / "secrets"));
    }
    void TearDown() override
    {
        // The next user makes the default store again.
        platform::SecretStore::setShared(nullptr);
        vitrane::app::ZudStoreDemoManager::setShared(previous_);
    }

    static fs::path packages() { return TestHome::shared().documents() / "PLNPersistentData" / "packages"; }

    std::shared_ptr<vitrane::app::ZudStoreDemoManager> previous_;
};

TEST_F(DefaultFolderSessionTest, TheSecretFileLiesInThePackagesFolder)
{
    vitrane::app::DeviceSecretStorage storage;
    EXPECT_EQ(storage.deviceSharedSecretKey(), std::nullopt);
    storage.setDeviceSharedSecretKey("registered");
    EXPECT_EQ(storage.filePath(), packages() / ".shared-secret.txt");
    struct stat status { };
    ASSERT_EQ(::stat(storage.filePath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(vitrane::app::DeviceSecretStorage().deviceSharedSecretKey(), "registered");
}

TEST_F(DefaultFolderSessionTest, TheOlderLayoutIsCopiedIntoTheCurrentFolders)
{
    const auto documents = TestHome::shared().documents();
    fs::create_directories(documents / "packages" / "a.qvpkg");
    std::ofstream(documents / "packages" / "a.qvpkg" / "manifest.json") << "{}";
    fs::create_directories(documents / "videos");
    std::ofstream(documents / "videos" / "loop.mp4") << "video";
    EXPECT_TRUE(vitrane::app::copyLegacyItemsToNewLocation());
    EXPECT_TRUE(fs::exists(packages() / "a.qvpkg" / "manifest.json"));
    EXPECT_TRUE(fs::exists(documents / "PLNPersistentData" / "videos" / "loop.mp4"));
    EXPECT_TRUE(fs::exists(documents / "videos" / "loop.mp4"));
}

} // namespace
