#include <random>

#include "app/folders/PackageFolderRecovery.h"
#include "app/registration/tests/RegistrationTestSupport.h"
#include "testsupport/FullDisk.h"

namespace registration_tests {
namespace {

// The application folders and the download folder on a small disk of their own.
class FullDiskInstallTest : public RegistrationFixture {
protected:
    void SetUp() override
    {
        RegistrationFixture::SetUp();
        if (!disk_.isMounted())
            GTEST_SKIP() << "no small file system can be mounted here";
        auto collaborators = serverCollaborators();
        collaborators.folder = [this](vitrane::app::AppFolder kind) { return disk_.path() / subPath(kind); };
        collaborators.downloadFolder = diskDownloads();
        collaborators.cdnConfiguration = server_.sessionConfiguration();
        registration_ = std::make_shared<RegistrationManager>(std::move(collaborators));
        session_->selectedStore = testStore();
        archivetests::writeFile(livePackages() / ".shared-secret.txt", "\"secret\"");
        archivetests::writeFile(livePackages() / "O.qvpkg" / "manifest.json", "old");
        fs::create_directories(diskDownloads());
    }

    fs::path livePackages() const { return disk_.path() / "packages"; }
    fs::path diskDownloads() const { return disk_.path() / "caches" / "packages"; }

    // A settings write of the given size still succeeds.
    bool canWriteSettings(std::size_t bytes) const
    {
        const auto file = livePackages() / "user-defaults.plist";
        archivetests::writeFile(file, std::string(bytes, 's'));
        std::error_code error;
        return fs::file_size(file, error) == bytes;
    }

    // Serves an archive of the package N holding the given extra file.
    std::string serveArchive(const std::string& blob)
    {
        const auto source = temp_.path() / "sources" / "N";
        fs::remove_all(source);
        auto package = vitrane::core::Package::make();
        archivetests::writePackage(*package, source);
        std::vector<archivetests::ZipEntry> entries{{"N/", ""}};
        for (const auto& [relative, bytes] : archivetests::filesBelow(source))
            entries.push_back({"N/" + relative, bytes});
        entries.push_back({"N/blob.bin", blob});
        const auto file = temp_.path() / "served" / "N.zip";
        archivetests::writeFile(file, archivetests::makeZip(entries));
        server_.serveFile("/cdn/N.zip", file);
        return vitrane::app::md5HexDigest(file).value();
    }

    testsupport::FullDisk disk_{8 * 1024 * 1024};
};

TEST_F(FullDiskInstallTest, AFullDiskDuringTheDownloadLeavesTheLivePackageAndNoLeftovers)
{
    std::mt19937 random(7);
    std::string noise(2 * 1024 * 1024, '\0');
    for (auto& byte : noise)
        byte = static_cast<char>(random());
    const auto digest = serveArchive(noise);
    const auto live = archivetests::filesBelow(livePackages());

    disk_.fill();
    const auto outcome = download(server_.baseURL() + "/cdn/N.zip", digest);
    disk_.free();
    ASSERT_TRUE(outcome.isFailure());
    EXPECT_TRUE(fs::is_empty(diskDownloads())) << "neither the partial file nor the archive stays";
    EXPECT_EQ(registration_->cachedPackageFileURL(), std::nullopt);
    EXPECT_EQ(archivetests::filesBelow(livePackages()), live);
    EXPECT_TRUE(canWriteSettings(256 * 1024));
}

// A small archive that unpacks to more than the disk has free: refused before unpacking, nothing
// stays in staging, and the disk keeps room for the settings.
TEST_F(FullDiskInstallTest, AnArchiveLargerThanTheFreeSpaceIsRefusedBeforeUnpacking)
{
    const auto digest = serveArchive(std::string(12 * 1024 * 1024, '\0'));
    ASSERT_TRUE(download(server_.baseURL() + "/cdn/N.zip", digest).isSuccess());
    const auto live = archivetests::filesBelow(livePackages());

    const auto outcome = install();
    ASSERT_TRUE(outcome.isFailure());
    EXPECT_NE(outcome.error()->description().find("does not fit"), std::string::npos) << outcome.error()->description();
    EXPECT_EQ(events_->countStartingWith("Install Package failed unzipping to staging: "), 1u);
    EXPECT_FALSE(fs::exists(disk_.path() / "packages-staging"));
    EXPECT_TRUE(fs::is_empty(diskDownloads())) << "the refused archive gives its space back";
    EXPECT_EQ(archivetests::filesBelow(livePackages()), live);
    EXPECT_TRUE(canWriteSettings(256 * 1024));

    // A package that fits installs on the same disk.
    const auto fits = serveArchive(std::string(512 * 1024, '\0'));
    ASSERT_TRUE(download(server_.baseURL() + "/cdn/N.zip", fits).isSuccess());
    const auto installed = install();
    ASSERT_TRUE(installed.isSuccess()) << installed.error()->description();
    EXPECT_TRUE(vitrane::app::isStagingWhole(disk_.path() / "packages-staging"));
}

} // namespace
} // namespace registration_tests
