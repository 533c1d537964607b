#include "app/folders/PackageFolderRecovery.h"
#include "app/registration/tests/RegistrationTestSupport.h"

namespace registration_tests {
namespace {

class PackageInstallTest : public RegistrationFixture {
protected:
    void SetUp() override
    {
        RegistrationFixture::SetUp();
        archivetests::writeFile(packages() / ".shared-secret.txt", "\"secret\"");
        archivetests::writeFile(packages() / "Configuration.plist", "plist");
        session_->selectedStore = testStore("R123", "fr_CH");
    }

    std::vector<std::string> stagingNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(staging()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PackageInstallTest, TheNewPackageAndTheLiveStateFilesEndInStaging)
{
    archivetests::writeFile(packages() / "O.qvpkg" / "manifest.json", "old");
    const auto live = archivetests::filesBelow(packages());
    downloadServedArchive("N.zip", "N");
    testsupport::SystemEventRecorder all;
    const auto installed = install();
    ASSERT_TRUE(installed.isSuccess()) << installed.error()->description();
    EXPECT_EQ(stagingNames(),
        (std::vector<std::string>{".shared-secret.txt", ".staging-whole", "Configuration.plist", "N.qvpkg"}));
    EXPECT_TRUE(vitrane::app::isStagingWhole(staging()));
    EXPECT_EQ(archivetests::readFile(staging() / ".shared-secret.txt"), "\"secret\"");
    EXPECT_EQ(archivetests::filesBelow(backup()), live);
    EXPECT_EQ(archivetests::filesBelow(packages()), live) << "the live folder is not touched";
    EXPECT_EQ(session_->bootstrappedLocale(), "fr_CH");
    EXPECT_TRUE(session_->contentInstallDate().has_value());
    EXPECT_EQ(all.count(vitrane::ui::SystemEventType::info, "Installed package successfully into staging"), 1u);
    EXPECT_TRUE(fs::is_empty(downloads())) << "the installed archive is removed";
    EXPECT_EQ(registration_->cachedPackageFileURL(), std::nullopt);
}

// A brand-new device has no live packages folder: the package alone is installed, and a stale
// backup of an earlier attempt is not carried over as if it were live content.
TEST_F(PackageInstallTest, ADeviceWithoutContentGetsThePackageAloneInStaging)
{
    fs::remove_all(packages());
    archivetests::writeFile(backup() / "stale.txt", "old attempt");
    downloadServedArchive("N.zip", "N");
    const auto installed = install();
    ASSERT_TRUE(installed.isSuccess()) << installed.error()->description();
    EXPECT_EQ(stagingNames(), (std::vector<std::string>{".staging-whole", "N.qvpkg"}));
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_FALSE(fs::exists(packages()));
    EXPECT_EQ(session_->bootstrappedLocale(), "fr_CH");

    // A file where the live folder belongs is still an error (the archive of its own: the first
    // installation took the last one).
    downloadServedArchive("N.zip", "N");
    archivetests::writeFile(packages(), "not a folder");
    const auto refused = install();
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(events_->countStartingWith("Install Package Error: "), 1u);
}

TEST_F(PackageInstallTest, AnArchiveWhoseFolderIsNamedOtherwiseIsRefusedAndStagingRemoved)
{
    downloadServedArchive("N.zip", "Other");
    const auto outcome = install();
    ASSERT_TRUE(outcome.isFailure());
    EXPECT_EQ(events_->countStartingWith("Install Package failed unzipping to staging: "), 1u);
    EXPECT_FALSE(fs::exists(staging())) << "nothing of a refused archive stays";
    EXPECT_TRUE(fs::is_empty(downloads())) << "nor the archive itself";
    EXPECT_EQ(registration_->cachedPackageFileURL(), std::nullopt);
    EXPECT_FALSE(session_->contentInstallDate().has_value());
}

// An archive may hold its own package folder and nothing beside it: what it plants would become
// part of the next live folder (the server configuration, the saved defaults, a second package
// that sorts first).
TEST_F(PackageInstallTest, AnArchiveWithEntriesBesideItsFolderIsRefusedWhole)
{
    const auto live = archivetests::filesBelow(packages());
    const std::vector<std::vector<archivetests::ZipEntry>> archives{
        {{"N/", ""}, {"N/manifest.json", "{}"}, {"Configuration.plist", "planted"}},
        {{"N/", ""}, {"N/manifest.json", "{}"}, {"user-defaults.bin", "planted"}},
        {{"N/", ""}, {"N/manifest.json", "{}"}, {"B.qvpkg/manifest.json", "{}"}},
        {{"0.qvpkg/manifest.json", "{}"}, {"N/manifest.json", "{}"}},
        {{"N/manifest.json", "{}"}, {".staging-whole", "whole"}},
    };
    for (std::size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(downloadArchiveOf(archives[i]));
        const auto outcome = install();
        ASSERT_TRUE(outcome.isFailure());
        EXPECT_NE(outcome.error()->description().find("outside its package folder"), std::string::npos)
            << outcome.error()->description();
        EXPECT_FALSE(fs::exists(staging()));
        EXPECT_TRUE(fs::is_empty(downloads()));
        EXPECT_EQ(archivetests::filesBelow(packages()), live);
    }
    EXPECT_EQ(events_->countStartingWith("Install Package failed unzipping to staging: "), archives.size());
}

TEST_F(PackageInstallTest, UnsafeArchivesAreRefusedBeforeAnythingIsWritten)
{
    const std::vector<std::vector<archivetests::ZipEntry>> archives{
        {{"N/", ""}, {"N/../../escaped.txt", "x"}},
        {{"/tmp/absolute-entry.txt", "x"}},
        {{"N/", ""}, {"N/link", "/etc", true}},
    };
    for (std::size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(downloadArchiveOf(archives[i]));
        const auto outcome = install();
        ASSERT_TRUE(outcome.isFailure());
        EXPECT_FALSE(fs::exists(temp_.path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists(staging()));
    }
    EXPECT_FALSE(fs::exists("/tmp/absolute-entry.txt"));
    EXPECT_EQ(events_->countStartingWith("Install Package failed unzipping to staging: "), archives.size());
}

TEST_F(PackageInstallTest, ASecondInstallationIsRefusedWhileTheFirstRuns)
{
    downloadServedArchive("N.zip", "N");
    // Held by the completions too: a second installation that is not refused completes later.
    auto first = std::make_shared<std::optional<foundation::TaskOutcome>>();
    auto second = std::make_shared<std::optional<foundation::TaskOutcome>>();
    registration_->installPackage([first](foundation::TaskOutcome result) { first->emplace(std::move(result)); });
    registration_->installPackage([second](foundation::TaskOutcome result) { second->emplace(std::move(result)); });
    const bool refusedAtOnce = second->has_value();
    EXPECT_TRUE(waitFor(*first).isSuccess());
    ASSERT_TRUE(refusedAtOnce);
    ASSERT_TRUE((*second)->isFailure());
    EXPECT_TRUE((*second)->error()->is<vitrane::app::InstallationInProgressError>());
    // The first took the archive: the next installation needs a download of its own.
    downloadServedArchive("N.zip", "N");
    EXPECT_TRUE(install().isSuccess()) << "the next one may start once the first has ended";
}

TEST_F(PackageInstallTest, NoStoreFailsAfterTheBackupAndNoArchiveTouchesNothing)
{
    {
        const auto outcome = install();
        EXPECT_TRUE(isQVAError(outcome.error(), QVAError::Kind::unknown));
        EXPECT_EQ(events_->count("Install packages could not get newly downloaded package zip file"), 1u);
        EXPECT_FALSE(fs::exists(backup()));
        EXPECT_FALSE(fs::exists(staging()));
    }
    downloadServedArchive("N.zip", "N");
    session_->setBootstrappedLocale(std::string("it_CH"));
    session_->selectedStore = std::nullopt;
    std::optional<foundation::TaskOutcome> outcome;
    registration_->installPackage([&](foundation::TaskOutcome result) { outcome.emplace(std::move(result)); });
    ASSERT_TRUE(outcome.has_value()) << "before the asynchronous part";
    EXPECT_TRUE(isQVAError(outcome->error(), QVAError::Kind::storeNotSelected));
    EXPECT_TRUE(fs::exists(backup() / ".shared-secret.txt"));
    EXPECT_EQ(session_->bootstrappedLocale(), "it_CH");
    EXPECT_TRUE(fs::exists(downloads() / "N.zip")) << "an installation that never unpacked keeps the archive";
    EXPECT_EQ(registration_->cachedPackageFileURL(), downloads() / "N.zip");
}

} // namespace
} // namespace registration_tests
