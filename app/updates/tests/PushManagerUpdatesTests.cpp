// Applying pending updates against the test content server: prices, packages, store hours,
// configuration, and what is dropped.
#include "app/folders/PackageFolderRecovery.h"
#include "app/registration/tests/TrickleServer.h"
#include "app/updates/tests/PushTestSupport.h"

#include "app/updates/PricingData.h"
#include "content/dataservices/StoreHours.h"
#include "foundation/coding/Coding.h"

namespace push_tests {
namespace {

using Map = PushManager::Map;

class PushManagerUpdatesTest : public PushFixture {
protected:
    // Records the pending updates as a check would and runs them at once.
    void process(const Map& pending)
    {
        configure({{"MaximumUpdateDelayTimeInterval", 1}});
        // Closed, so that no package is held back for store hours.
        mode_ = StoreStatusMode::blackout;
        std::vector<ContentAssetID> kinds;
        for (const auto& [kind, token] : pending)
            kinds.push_back(kind);
        session_->setBootstrappedVitraneBundlePosition(1);
        push_->handleContentStatus(vitrane::app::ContentStatusManager::Outcome::success({pending, kinds}));
        advance(std::chrono::seconds(0));
    }
    // The device holds the package of token K1 and the check names K2, whose answer points at the
    // served archive "N.zip": the update downloads and is staged.
    void processServedPackageUpdate()
    {
        session_->localContentStatusMap()->set(ContentAssetID::package, "K1");
        session_->setBootstrappedStore(registration_tests::testStore());
        const auto digest = servePackageArchive("N.zip", "N");
        server_.script("GET", "/api/v1/device/update/package",
            testsupport::ScriptedAnswer{.body = R"({"packageId":"PKG-2","vastelCDNPackageURL":")" + server_.baseURL()
                    + R"(/cdn/N.zip","vastelCDNPackageMD5":")" + digest + "\"}"});
        process({{ContentAssetID::package, "K2"}});
    }
    std::string packageID() const { return package_->identifier().uuidString(); }
    // The events sent after the first one that starts with the text.
    std::vector<std::string> eventsAfter(const std::string& start) const
    {
        const auto all = all_->messages();
        const auto found = std::ranges::find_if(all, [&](const auto& text) { return text.starts_with(start); });
        return found == all.end() ? std::vector<std::string>{} : std::vector<std::string>(found + 1, all.end());
    }
};

TEST_F(PushManagerUpdatesTest, PricesOnTheLandingPageAreSavedAndWaitForTheIdleRefresh)
{
    package_ = makePackage();
    server_.script("POST", "/api/v1/device/update/price", testsupport::ScriptedAnswer{.body = priceAnswer});
    process({{ContentAssetID::pricing, "P2"}});
    ASSERT_TRUE(waitUntil([&] { return push_->pendingPostTokens().contains(ContentAssetID::pricing); }));

    EXPECT_TRUE(push_->pendingUpdates().empty());
    EXPECT_TRUE(lifecycle_->mode().isPricingUpdated());
    EXPECT_EQ(session_->pricingUpdatedDate(), clock_.now());
    EXPECT_EQ(deviceToken(ContentAssetID::pricing), "P2");
    EXPECT_EQ(standard_->dictionaryForKey("contentStatusValues")->at("pricingServerNotifyUUID"),
        platform::DefaultsValue("P2"));
    const auto sent = server_.requests("/api/v1/device/update/price");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter("notifyUUID"), "P2");
    EXPECT_TRUE(fs::exists(packages() / "pricing.json"));
    EXPECT_EQ(all_->count("Pricing content data has been applied"), 0u) << "the open package is left alone";
    EXPECT_EQ(all_->countStartingWith("Fetch update pricing for package "), 0u);
    EXPECT_EQ(events(SystemEventType::info, "Force price update for assetID P2"), 1u);
    EXPECT_TRUE(push_->isAutoLockTimerRunning());
}

TEST_F(PushManagerUpdatesTest, PricesUnderTheScreensaverAreAppliedAtOnce)
{
    package_ = makePackage();
    screenSaver_ = true;
    server_.script("POST", "/api/v1/device/update/price", testsupport::ScriptedAnswer{.body = priceAnswer});
    process({{ContentAssetID::pricing, "P2"}});
    ASSERT_TRUE(waitUntil([&] { return push_->pendingPostTokens().contains(ContentAssetID::pricing); }));
    EXPECT_EQ(events(SystemEventType::info, "Fetch update pricing for package " + packageID() + " success"), 1u);
    EXPECT_EQ(events(SystemEventType::info, "Pricing content data has been applied"), 1u);
    EXPECT_TRUE(lifecycle_->mode().isPricingUpdated());
}

TEST_F(PushManagerUpdatesTest, PricesWithoutADocumentOrARefusedAnswerAreDropped)
{
    process({{ContentAssetID::pricing, "P2"}});
    EXPECT_TRUE(push_->pendingUpdates().empty());
    EXPECT_TRUE(eventsAfter("Force price update for assetID P2").empty());
    EXPECT_TRUE(server_.requests("/api/v1/device/update/price").empty());
    EXPECT_TRUE(push_->isAutoLockTimerRunning());

    package_ = makePackage();
    server_.script("POST", "/api/v1/device/update/price", testsupport::ScriptedAnswer{.status = 500});
    process({{ContentAssetID::pricing, "P3"}});
    ASSERT_TRUE(waitUntil([&] { return all_->countStartingWith("Fetch update pricing for package ") == 1; }));
    // The event is sent where the answer arrives; the drop follows on the main queue.
    ASSERT_TRUE(waitUntil([&] { return push_->pendingUpdates().empty(); }));
    EXPECT_EQ(all_->countStartingWith("Fetch update pricing for package " + packageID() + " error: "), 1u);
    EXPECT_TRUE(push_->pendingUpdates().empty());
    EXPECT_FALSE(deviceToken(ContentAssetID::pricing));
    EXPECT_TRUE(push_->pendingPostTokens().empty());
}

TEST_F(PushManagerUpdatesTest, APackageThatCannotStartIsDroppedWithoutAnError)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"a download runs", [&] { session_->isDownloadInProgress = true; }},
        {"a swap is prepared", [&] { lifecycle_->mode().packageFlipPrepared(); }},
        {"no package is installed", [&] { packagesFolder_ = temp_.path() / "nothing-installed"; }},
        {"outside normal mode",
            [&] {
                lifecycle_->mode().administrationShown();
                lifecycle_->mode().quickViewStarted();
            }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        push_ = makePushManager();
        item.arrange();
        process({{ContentAssetID::package, "K2"}});
        EXPECT_TRUE(push_->pendingUpdates().empty());
        EXPECT_FALSE(push_->isAutoLockTimerRunning());
        EXPECT_FALSE(deviceToken(ContentAssetID::package));
        session_->isDownloadInProgress = false;
        lifecycle_->mode().packageFlipEnded();
        lifecycle_->mode().contentShown();
        lifecycle_->mode().quickViewEnded();
        packagesFolder_.reset();
    }
    EXPECT_TRUE(server_.requests("/api/v1/device/update/package").empty());
    EXPECT_EQ(all_->countStartingWith("Package update for "), 0u);
    EXPECT_EQ(events(SystemEventType::info, "local value: nil server value: K2"), 4u);
}

TEST_F(PushManagerUpdatesTest, AStagedPackageWaitsForTheSwapAndAFailedSwapIsUndone)
{
    processServedPackageUpdate();
    ASSERT_TRUE(waitUntil([&] { return lifecycle_->mode().isPackageFlipPrepared(); }));
    EXPECT_EQ(events(SystemEventType::info, "local value: Optional(\"K1\") server value: K2"), 1u);
    EXPECT_EQ(deviceToken(ContentAssetID::package), "K2");
    EXPECT_EQ(push_->pendingUpdates(), (Map{{ContentAssetID::package, "K2"}})) << "pending until the swap";
    EXPECT_FALSE(push_->isAutoLockTimerRunning()) << "the quiet period starts after the swap";
    EXPECT_FALSE(session_->isDownloadInProgress);
    EXPECT_TRUE(fs::is_directory(staging() / "N.qvpkg"));

    push_->packageFlipDidFinish(false);
    EXPECT_EQ(deviceToken(ContentAssetID::package), "K1") << "the next check fetches it again";
    EXPECT_FALSE(fs::exists(staging())) << "no start swaps the refused package in";
    EXPECT_EQ(standard_->dictionaryForKey("contentStatusValues")->at("packageServerNotifyUUID"),
        platform::DefaultsValue("K1"));
    EXPECT_FALSE(push_->pendingPostTokens().contains(ContentAssetID::package));
    EXPECT_TRUE(push_->pendingUpdates().empty());
    EXPECT_TRUE(push_->isAutoLockTimerRunning());
}

// The token is recorded once the package is staged; a restart before the idle-time swap loses
// the flag and the undo, so the next start swaps the staged package in: the map and the shown
// package agree again.
TEST_F(PushManagerUpdatesTest, APackageStagedBeforeARestartIsSwappedInByTheNextStart)
{
    fs::create_directories(packages() / "O.qvpkg");
    processServedPackageUpdate();
    ASSERT_TRUE(waitUntil([&] { return lifecycle_->mode().isPackageFlipPrepared(); }));
    ASSERT_EQ(deviceToken(ContentAssetID::package), "K2");

    // The next start, before anything reads the folders.
    const auto recovered
        = vitrane::app::recoverPackageFolders({packages(), backup(), staging(), temp_.path() / "caches" / "packages"});
    EXPECT_EQ(recovered.swap, vitrane::app::PackageFolderRecovery::Swap::stagedPackageInstalled);
    EXPECT_TRUE(fs::is_directory(packages() / "N.qvpkg"));
    EXPECT_FALSE(fs::exists(packages() / "O.qvpkg"));
    EXPECT_TRUE(fs::is_directory(backup() / "O.qvpkg"));
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_EQ(standard_->dictionaryForKey("contentStatusValues")->at("packageServerNotifyUUID"),
        platform::DefaultsValue("K2"));
}

// A content network that sends a byte a second holds no update for long: the low-speed limit fails
// the download, the flag that drops every other package update goes with it, and the next update
// is downloaded and staged, its archive removed once unpacked.
TEST_F(PushManagerUpdatesTest, ATrickledPackageDownloadFailsAndTheNextUpdateIsStaged)
{
    auto configuration = server_.sessionConfiguration();
    configuration.lowSpeedTimeForDownload = 2;
    useCDNConfiguration(configuration);
    push_ = makePushManager();
    registration_tests::TrickleServer trickle(
        "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", std::chrono::seconds(1));
    ASSERT_TRUE(trickle.started());
    session_->localContentStatusMap()->set(ContentAssetID::package, "K1");
    session_->setBootstrappedStore(registration_tests::testStore());
    const auto digest = servePackageArchive("N.zip", "N");
    const auto answer = [&](const std::string& address) {
        return testsupport::ScriptedAnswer{.body = R"({"packageId":"PKG-2","vastelCDNPackageURL":")" + address
                + R"(","vastelCDNPackageMD5":")" + digest + "\"}"};
    };
    server_.script("GET", "/api/v1/device/update/package",
        {answer(trickle.url("/cdn/N.zip")), answer(server_.baseURL() + "/cdn/N.zip")});

    process({{ContentAssetID::package, "K2"}});
    ASSERT_TRUE(waitUntil([&] { return all_->countStartingWith("Package update for K2 failed: ") == 1; }));
    const auto messages = all_->messages();
    const auto failed = std::ranges::find_if(
        messages, [](const std::string& text) { return text.starts_with("Package update for K2 failed: "); });
    ASSERT_NE(failed, messages.end());
    EXPECT_NE(failed->find("too slow"), std::string::npos) << *failed;
    EXPECT_FALSE(session_->isDownloadInProgress);
    EXPECT_EQ(trickle.requests(), 1);
    EXPECT_EQ(deviceToken(ContentAssetID::package), "K1");
    EXPECT_TRUE(push_->pendingUpdates().empty());
    EXPECT_TRUE(fs::is_empty(downloads())) << "the partial download is gone";

    process({{ContentAssetID::package, "K3"}});
    ASSERT_TRUE(waitUntil([&] { return lifecycle_->mode().isPackageFlipPrepared(); }));
    EXPECT_EQ(deviceToken(ContentAssetID::package), "K3");
    EXPECT_TRUE(fs::is_directory(staging() / "N.qvpkg"));
    EXPECT_TRUE(fs::is_empty(downloads())) << "the unpacked archive is removed";
    EXPECT_FALSE(session_->isDownloadInProgress);
}

TEST_F(PushManagerUpdatesTest, StoreHoursAreKeptBeforeTheirTokenIsRecorded)
{
    server_.script("GET", "/api/v1/device/update/store/hours", testsupport::ScriptedAnswer{.body = hoursAnswer});
    process({{ContentAssetID::storeHours, "H2"}});
    ASSERT_TRUE(waitUntil([&] { return deviceToken(ContentAssetID::storeHours).has_value(); }));
    const auto hours = foundation::coding::decode<vitrane::core::Store::StoreHours>(hoursAnswer).value();
    EXPECT_EQ(tokenWhenHoursSaved_, false);
    EXPECT_EQ(sessionHoursWhenSaved_, hours);
    EXPECT_EQ(vitrane::app::StoreHoursFile::read(vitrane::app::StoreHoursFile::path(packages())).successValue(), hours);
    EXPECT_EQ(events(SystemEventType::info, "Fetch store hours update for assetID H2."), 1u);
    EXPECT_EQ(push_->pendingPostTokens(), (Map{{ContentAssetID::storeHours, "H2"}}));
}

TEST_F(PushManagerUpdatesTest, OutsideNormalModeEverythingPendingIsDropped)
{
    // A package staged for the swap waits among the pending updates: it goes too.
    mode_ = StoreStatusMode::blackout;
    session_->setBootstrappedVitraneBundlePosition(1);
    push_->handleContentStatus(vitrane::app::ContentStatusManager::Outcome::success(
        {{{ContentAssetID::appConfig, "C"}, {ContentAssetID::package, "K2"}},
            {ContentAssetID::appConfig, ContentAssetID::package}}));
    ASSERT_EQ(push_->pendingUpdates().size(), 2u);
    lifecycle_->mode().administrationShown();
    push_->processPendingUpdates();
    EXPECT_TRUE(push_->pendingUpdates().empty());
    EXPECT_EQ(
        events(SystemEventType::error, "All updates canceled. isNormalMode = false, isQuickViewInProgress = false"),
        1u);
    EXPECT_TRUE(server_.requests("/api/v1/device/update/configuration").empty());
}

TEST_F(PushManagerUpdatesTest, TheStoreConfigurationIsDroppedSoTheQuietPeriodStarts)
{
    process({{ContentAssetID::storeConfig, "S"}});
    EXPECT_TRUE(push_->pendingUpdates().empty());
    EXPECT_TRUE(push_->isAutoLockTimerRunning());
    EXPECT_FALSE(deviceToken(ContentAssetID::storeConfig)) << "the next check finds it again";
}

TEST_F(PushManagerUpdatesTest, AConfigurationIsStoredAndAFailedOneDropped)
{
    server_.script("GET", "/api/v1/device/update/configuration",
        {testsupport::ScriptedAnswer{.body = R"({"AutoLockTimeoutInterval":60})"},
            testsupport::ScriptedAnswer{.status = 500}});
    process({{ContentAssetID::appConfig, "C1"}});
    ASSERT_TRUE(waitUntil([&] { return deviceToken(ContentAssetID::appConfig).has_value(); }));
    EXPECT_EQ(configuration_->real("AutoLockTimeoutInterval", 0), 60);
    EXPECT_EQ(events(SystemEventType::info, "fetchConfiguration for assetId C1"), 1u);

    process({{ContentAssetID::appConfig, "C2"}});
    ASSERT_TRUE(
        waitUntil([&] { return events(SystemEventType::error, "fetchConfiguration for assetId C2 failed.") == 1; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(deviceToken(ContentAssetID::appConfig), "C1");
    EXPECT_TRUE(push_->pendingUpdates().empty());
}

} // namespace
} // namespace push_tests
