#include "app/registration/tests/RegistrationTestSupport.h"

namespace registration_tests {
namespace {

constexpr const char* updatePath = "/api/v1/device/update/package";
constexpr const char* updateKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

class PackageUpdateTest : public RegistrationFixture {
protected:
    void SetUp() override
    {
        RegistrationFixture::SetUp();
        archivetests::writeFile(packages() / "Configuration.plist", "plist");
    }

    void scriptUpdate(const std::string& digest, std::optional<std::string> key)
    {
        std::string body = R"({"packageId":"PKG-2","vastelCDNPackageURL":")" + server_.baseURL()
            + R"(/cdn/N.zip","vastelCDNPackageMD5":")" + digest + "\"";
        if (key)
            body += R"(,"encryptionKey":")" + *key + "\"";
        body += "}";
        server_.script("GET", updatePath, testsupport::ScriptedAnswer{.body = body});
    }

    foundation::TaskOutcome update()
    {
        std::optional<foundation::TaskOutcome> outcome;
        registration_->downloadAndInstallPackageUpdate("ASSET-1", [&](foundation::TaskOutcome result) {
            EXPECT_TRUE(platform::DispatchQueue::isMainThread());
            EXPECT_FALSE(session_->isDownloadInProgress && result.isSuccess());
            flagAtCompletion_ = session_->isDownloadInProgress;
            outcome.emplace(std::move(result));
        });
        return waitFor(outcome);
    }

    bool flagAtCompletion_ = false;
};

TEST_F(PackageUpdateTest, AnUpdateWithoutAKeyKeepsTheKeyAndStagesThePackage)
{
    session_->setBootstrappedStore(testStore("R777", "de_CH"));
    const auto digest = servePackageArchive("N.zip", "N");
    scriptUpdate(digest, std::nullopt);
    const auto keyBefore = session_->encryptionKey().description();
    const auto outcome = update();
    ASSERT_TRUE(outcome.isSuccess()) << outcome.error()->description();
    EXPECT_EQ(session_->encryptionKey().description(), keyBefore);
    EXPECT_EQ(session_->selectedStore.get()->storeNumber, "R777");
    EXPECT_TRUE(fs::is_directory(staging() / "N.qvpkg"));
    EXPECT_TRUE(fs::exists(staging() / "Configuration.plist"));
    EXPECT_FALSE(flagAtCompletion_);
    const auto sent = server_.requests(updatePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent.front().query.find("ASSET-1"), std::string::npos);
}

TEST_F(PackageUpdateTest, AKeyInTheAnswerReplacesTheSessionsKey)
{
    session_->setBootstrappedStore(testStore());
    scriptUpdate(servePackageArchive("N.zip", "N"), std::string(updateKey));
    ASSERT_TRUE(update().isSuccess());
    EXPECT_EQ(session_->encryptionKey().description(), "EncryptionKey(256-bit)");
}

TEST_F(PackageUpdateTest, NoBootstrappedStoreFailsTheInstallAfterTheDownloadAndClearsTheFlag)
{
    session_->selectedStore = testStore();
    scriptUpdate(servePackageArchive("N.zip", "N"), std::nullopt);
    const auto outcome = update();
    EXPECT_TRUE(isQVAError(outcome.error(), QVAError::Kind::storeNotSelected));
    EXPECT_TRUE(registration_->cachedPackageFileURL().has_value()) << "the download succeeded";
    EXPECT_FALSE(flagAtCompletion_) << "cleared before the completion";
    EXPECT_FALSE(session_->selectedStore.get().has_value());
    EXPECT_EQ(events_->countStartingWith("Package update install error: "), 1u);
}

TEST_F(PackageUpdateTest, AMismatchFailsTheDownloadAndLeavesTheFlagToTheCaller)
{
    session_->setBootstrappedStore(testStore());
    servePackageArchive("N.zip", "N");
    scriptUpdate("0123456789abcdef0123456789abcdef", std::nullopt);
    const auto outcome = update();
    EXPECT_TRUE(isQVAError(outcome.error(), QVAError::Kind::fileHashMismatch));
    EXPECT_TRUE(flagAtCompletion_);
    EXPECT_EQ(events_->countStartingWith("Package update download error: "), 1u);
}

TEST_F(PackageUpdateTest, AnAnswerThatDoesNotDecodeIsARegistrationError)
{
    server_.script("GET", updatePath, testsupport::ScriptedAnswer{.body = R"({"packageId":"PKG-2"})"});
    const auto outcome = update();
    ASSERT_TRUE(outcome.isFailure());
    EXPECT_EQ(events_->countStartingWith("Registration error: "), 1u);
    EXPECT_FALSE(session_->isDownloadInProgress);
}

} // namespace
} // namespace registration_tests
