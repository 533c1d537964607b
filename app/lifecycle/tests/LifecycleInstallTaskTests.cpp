// The registration's tasks over the test content server: the store's hours, the installation of a
// downloaded package in place of the live one, the bootstrap record, the prices and the hand-over
// between the first display and the prices' arrival.
#include <algorithm>
#include <string>
#include <system_error>

#include "app/bootstrap/PackageDownloadManager.h"
#include "app/document/Document.h"
#include "app/errors/QVAError.h"
#include "app/folders/PackageFolderRecovery.h"
#include "app/lifecycle/tests/StartupTestSupport.h"
#include "app/registration/RegistrationManager.h"
#include "app/session/ContentStatusMap.h"
#include "app/session/Session.h"
#include "app/shell/ContentController.h"
#include "app/shell/ContentControllerPorts.h"
#include "app/shell/RootViewController.h"
#include "app/support/FileDigest.h"
#include "app/updates/PricingManager.h"
#include "content/archive/tests/ArchiveTestSupport.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "platform/gtk/WindowHost.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/gtk/WindowTestSupport.h"

namespace {

namespace fs = std::filesystem;
using startup_tests::StartupFixture;
using vitrane::app::Lifecycle;
using vitrane::app::QVAError;

const std::string hoursJSON = R"({"storeNumber":"R123","timezone":"Europe/Zurich","locales":["de_CH"],)"
                              R"("days":[{"date":"2024-01-15","midnightTimeInUTCSeconds":1705273200,)"
                              R"("startTime":36000,"endTime":72000}]})";
const std::string priceAnswer
    = R"([{"locale":"de_CH","products":[{"title":"Price","identifier":"P1","value":"CHF 999"}],)"
      R"("accessories":[{"title":"Case","identifier":"A"}]}])";

vitrane::core::Store testStore()
{
    auto store = vitrane::core::Store::empty();
    store.storeNumber = "R123";
    store.storeName = "Zurich";
    store.defaultLocale = "de_CH";
    return store;
}

vitrane::app::essentials::ProductSet testProductSet()
{
    vitrane::app::essentials::Product hero;
    hero.name = "Hero";
    hero.partNumber = "H1";
    vitrane::app::essentials::Product accessory;
    accessory.name = "Case";
    accessory.partNumber = "A1";
    vitrane::app::essentials::LindrelApp app("com.example.maps", "Maps", {});
    return vitrane::app::essentials::ProductSet(
        hero, {accessory}, std::string("PLANO-7"), std::string("PKG-1"), true, {app});
}

class InstallTaskTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        fs::create_directories(packages());
        archivetests::writeFile(packages() / ".shared-secret.txt", "\"s3cret\"");
        archivetests::writeFile(packages() / "Configuration.plist.keep", "saved configuration");
    }

    vitrane::app::Lifecycle::Collaborators installCollaborators()
    {
        auto given = collaborators();
        given.folder = [root = temp_.path()](vitrane::app::AppFolder kind) { return root / subPath(kind); };
        given.installedPackageURL = [root = temp_.path()]() -> std::optional<fs::path> {
            for (const auto& entry : fs::directory_iterator(root / "packages")) {
                if (entry.path().extension() == ".qvpkg")
                    return entry.path();
            }
            return std::nullopt;
        };
        given.cdnConfiguration = server_.sessionConfiguration();
        given.cachesFolder = temp_.path() / "cache";
        given.moveItem = [this](const fs::path& from, const fs::path& to) -> std::error_code {
            if (refuseMovesOf_ && from.filename() == *refuseMovesOf_)
                return std::make_error_code(std::errc::permission_denied);
            std::error_code error;
            fs::rename(from, to, error);
            return error;
        };
        return given;
    }

    // Launches, stops the first sequence, and selects store, planogram and product set.
    void launchForRegistration(bool withProductSet = true)
    {
        launch(installCollaborators());
        lifecycle_->cancelAllSequences();
        testsupport::drainMainLoop();
        auto& session = *lifecycle_->session();
        session.selectedStore = testStore();
        session.selectedPlanogramID = "PLANO-7";
        session.timezone = "Europe/Zurich";
        if (withProductSet)
            session.selectedProductSet = testProductSet();
    }

    // A package written by the package writer, zipped and served, then downloaded.
    void downloadPackage()
    {
        const auto archive = servePackage();
        std::optional<foundation::TaskOutcome> outcome;
        progress_ = lifecycle_->registrationManager()->downloadPackage(server_.baseURL() + "/cdn/Package1.zip",
            vitrane::app::md5HexDigest(archive).value(),
            [&](foundation::TaskOutcome result) { outcome.emplace(std::move(result)); });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(outcome->isSuccess()) << outcome->error()->description();
    }

    // The package written by the package writer and zipped, served as "/cdn/Package1.zip".
    fs::path servePackage()
    {
        const auto source = temp_.path() / "sources" / "Package1";
        auto package = vitrane::core::Package::make();
        package->manifest.identifier = foundation::UUID::random();
        // The project the prices are asked for, and the store they are asked in.
        package->settings()->setQuelmProject(
            std::make_shared<vitrane::core::QuelmProject>(vitrane::core::DSGroup{1, "G"}, 7, "Spring", "",
                std::vector<std::string>{}, vitrane::core::ProjectContentSource::quelm));
        auto store = testStore();
        store.country.countryName = "Switzerland";
        store.country.countryCode2L = "CH";
        store.country.countryCode3L = "CHE";
        store.supportedLocales = {"de_CH"};
        package->setStore(store);
        archivetests::writePackage(*package, source);
        std::vector<archivetests::ZipEntry> entries{{"Package1/", ""}};
        for (const auto& [relative, bytes] : archivetests::filesBelow(source))
            entries.push_back({"Package1/" + relative, bytes});
        const auto archive = temp_.path() / "served" / "Package1.zip";
        archivetests::writeFile(archive, archivetests::makeZip(entries));
        server_.serveFile("/cdn/Package1.zip", archive);
        return archive;
    }

    foundation::TaskOutcome installBundles()
    {
        std::optional<foundation::TaskOutcome> outcome;
        lifecycle_->installBundles([&](foundation::TaskOutcome result) { outcome.emplace(std::move(result)); });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
        return outcome.value_or(foundation::TaskOutcome::failure(std::string("no completion")));
    }

    std::optional<std::string> refuseMovesOf_;
    std::shared_ptr<platform::Progress> progress_;
};

TEST_F(InstallTaskTest, ARegistrationInstallsThePackageRecordsTheSelectionAndCompletesAfterThePrices)
{
    server_.script("GET", "/api/v1/stores/R123/hours-per-day", testsupport::ScriptedAnswer{.body = hoursJSON});
    server_.script("POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.body = priceAnswer});
    launchForRegistration();
    downloadPackage();
    lifecycle_->startSequence(Lifecycle::Sequence::registration, false);

    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->count("Waiting for prices to be applied") == 1; }, std::chrono::seconds(60)))
        << testing::PrintToString(events_->messages());
    auto& session = *lifecycle_->session();
    ASSERT_TRUE(session.selectedStoreHours);
    EXPECT_EQ(session.selectedStoreHours->storeNumber, "R123");

    // The new package and the live folder's files in "packages"; the old content only in the backup.
    EXPECT_TRUE(fs::exists(packages() / "Package1.qvpkg"));
    EXPECT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
    EXPECT_TRUE(fs::exists(packages() / "Configuration.plist.keep"));
    EXPECT_FALSE(fs::exists(temp_.path() / "packages-staging"));
    EXPECT_TRUE(fs::exists(temp_.path() / "packages-backup" / ".shared-secret.txt"));
    EXPECT_FALSE(fs::exists(temp_.path() / "packages.replaced"));

    EXPECT_EQ(session.bootstrappedStore()->storeNumber, "R123");
    EXPECT_EQ(session.savedPlanogramID(), "PLANO-7");
    EXPECT_EQ(session.bootstrappedTimezone(), "Europe/Zurich");
    ASSERT_TRUE(session.bootstrappedLindrelApps());
    EXPECT_EQ(session.bootstrappedLindrelApps()->at(0).displayName(), "Maps");
    ASSERT_TRUE(session.bootstrappedHeroProducts());
    EXPECT_EQ(session.bootstrappedHeroProducts()->at(0).manufacturerPartNumber, "H1");
    ASSERT_TRUE(session.bootstrappedAccessoryProducts());
    EXPECT_EQ(session.bootstrappedAccessoryProducts()->at(0).manufacturerPartNumber, "A1");
    ASSERT_TRUE(lifecycle_->installedDocument());
    EXPECT_EQ(lifecycle_->installedDocument()->fileURL(), packages() / "Package1.qvpkg");

    // The content layer announces the applied prices.
    platform::NotificationCenter::defaultCenter().post(
        std::string(vitrane::core::Package::contentRefreshedNotification));
    ASSERT_TRUE(waitForLog("Completed sequence registration"));
    EXPECT_EQ(events_->count("starting task: postInstallTask"), 1U);
    EXPECT_TRUE(logged("starting task: startKioskModeIfRequired") || !running(Lifecycle::Sequence::registration));
    EXPECT_TRUE(alerts_->alerts.empty());
    lifecycle_->installedDocument()->close();
}

TEST_F(InstallTaskTest, AFailedSwapPutsTheLivePackagesBackAndFailsTheTask)
{
    launchForRegistration();
    downloadPackage();
    refuseMovesOf_ = "packages-staging";

    const auto outcome = installBundles();

    ASSERT_TRUE(outcome.isFailure());
    EXPECT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
    EXPECT_TRUE(fs::exists(packages() / "Configuration.plist.keep"));
    EXPECT_FALSE(fs::exists(packages() / "Package1.qvpkg"));
    EXPECT_FALSE(fs::exists(temp_.path() / "packages.replaced"));
    EXPECT_EQ(events_->count(
                  vitrane::ui::SystemEventType::error, "Installing package error: " + outcome.error()->description()),
        1U);
    ASSERT_EQ(alerts_->alerts.size(), 1U);
    EXPECT_EQ(alerts_->alerts[0].title, "Download Error");
}

// The last run installed an update into staging and recorded its token, but ended before the
// idle-time swap: the start swaps it in before anything reads the live folder, and drops what the
// run's downloads left.
TEST_F(InstallTaskTest, AStagedUpdateTheLastRunDidNotSwapIsInstalledAtStart)
{
    using vitrane::app::ContentAssetID;
    using vitrane::app::ContentStatusMap;
    archivetests::writeFile(packages() / "Old.qvpkg" / "manifest.json", "old");
    const auto staging = temp_.path() / "packages-staging";
    archivetests::writeFile(staging / "New.qvpkg" / "manifest.json", "new");
    archivetests::writeFile(staging / ".shared-secret.txt", "\"s3cret\"");
    ASSERT_FALSE(vitrane::app::markStagingWhole(staging));
    ContentStatusMap map;
    map.set(ContentAssetID::package, "update-token");
    map.save(*standard_, std::string(ContentStatusMap::defaultsKey));
    const auto partial = temp_.path() / "cache" / "packages" / ".download-Ab12Cd";
    archivetests::writeFile(partial, "partial");

    launch(installCollaborators());
    lifecycle_->cancelAllSequences();

    EXPECT_EQ(archivetests::readFile(packages() / "New.qvpkg" / "manifest.json"), "new");
    EXPECT_FALSE(fs::exists(packages() / "Old.qvpkg"));
    EXPECT_FALSE(fs::exists(packages() / vitrane::app::wholeStagingMarkName));
    EXPECT_TRUE(fs::exists(temp_.path() / "packages-backup" / "Old.qvpkg" / "manifest.json"));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(lifecycle_->mode().isPackageFlipPrepared());
    EXPECT_EQ(lifecycle_->session()->localContentStatusMap()->map().at(ContentAssetID::package), "update-token");
    EXPECT_EQ(events_->count(vitrane::ui::SystemEventType::info, "Installed the staged package at start"), 1U);
}

// A run killed inside the swap, after the live folder became the backup and with nothing whole in
// staging: the start puts the backup back, so the registered device shows its package again.
TEST_F(InstallTaskTest, ASwapCutShortWithoutAWholeStagedPackageIsRolledBackAtStart)
{
    archivetests::writeFile(packages() / "Old.qvpkg" / "manifest.json", "old");
    fs::rename(packages(), temp_.path() / "packages-backup");
    archivetests::writeFile(temp_.path() / "packages-staging" / "New.qvpkg" / "manifest.json", "cut short");

    launch(installCollaborators());

    EXPECT_EQ(archivetests::readFile(packages() / "Old.qvpkg" / "manifest.json"), "old");
    EXPECT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
    EXPECT_FALSE(fs::exists(temp_.path() / "packages-staging"));
    EXPECT_FALSE(fs::exists(temp_.path() / "packages-backup"));
    EXPECT_TRUE(waitForLog("starting task: validateDeviceHeartbeat"))
        << "the device starts as a registered one with its package";
    EXPECT_EQ(events_->count(vitrane::ui::SystemEventType::info, "Rolled the interrupted package swap back"), 1U);
}

TEST_F(InstallTaskTest, APriceFailureRemovesTheNewPackageAndKeepsTheStateFiles)
{
    server_.script("POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.status = 404, .body = "{}"});
    launchForRegistration(false);
    downloadPackage();

    const auto outcome = installBundles();

    ASSERT_TRUE(outcome.isFailure());
    EXPECT_EQ(events_->count(vitrane::ui::SystemEventType::error, "Pricing failed"), 1U);
    EXPECT_FALSE(fs::exists(packages() / "Package1.qvpkg"));
    EXPECT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
    ASSERT_EQ(alerts_->alerts.size(), 1U);
    EXPECT_EQ(alerts_->alerts[0].title, "Error Fetching Prices");
    // Without a product set the product keys are gone.
    auto& session = *lifecycle_->session();
    EXPECT_FALSE(standard_->objectForKey("bootstrappedHeroProducts"));
    EXPECT_FALSE(session.bootstrappedLindrelApps());
    EXPECT_FALSE(session.bootstrappedAccessoryProducts());
    lifecycle_->installedDocument()->close();
}

TEST_F(InstallTaskTest, NoDownloadedPackageFailsWithUnknown)
{
    launchForRegistration();
    const auto outcome = installBundles();
    ASSERT_TRUE(outcome.isFailure());
    const auto* error = outcome.error()->as<QVAError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), QVAError::Kind::unknown);
}

TEST_F(InstallTaskTest, StoreHoursWithoutAStoreOrWithAFailedRequestEndTheSequence)
{
    launchForRegistration();
    lifecycle_->session()->selectedStore = std::nullopt;
    lifecycle_->startSequence(Lifecycle::Sequence::registration, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !running(Lifecycle::Sequence::registration); }, std::chrono::seconds(10)));
    EXPECT_FALSE(logged("starting task: installBundles"));

    server_.script(
        "GET", "/api/v1/stores/R123/hours-per-day", testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    lifecycle_->session()->selectedStore = testStore();
    lifecycle_->startSequence(Lifecycle::Sequence::registration, false);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return events_->count("Store hours fetch failed") == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitForLog("fetchStoreHoursTask() failed, aborting sequence."));
    EXPECT_FALSE(running(Lifecycle::Sequence::registration));
    EXPECT_FALSE(lifecycle_->session()->selectedStoreHours);
}

TEST_F(InstallTaskTest, PricesArrivingBeforeTheWaitAreTakenOnceAndASecondObservationReplacesTheFirst)
{
    launchForRegistration();
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::string refreshed(vitrane::core::Package::contentRefreshedNotification);
    int begun = 0;
    lifecycle_->beginObservingForPricesTask([&](foundation::TaskOutcome) { ++begun; });
    const auto firstToken = lifecycle_->waitForPricesObserverToken();
    // Observing again replaces the group and the observer.
    lifecycle_->beginObservingForPricesTask([&](foundation::TaskOutcome) { ++begun; });
    EXPECT_EQ(begun, 2);
    EXPECT_NE(lifecycle_->waitForPricesObserverToken(), firstToken);

    center.post(refreshed);
    testsupport::drainMainLoop();
    EXPECT_EQ(events_->count("Received contentRefreshed notification that prices have been applied"), 1U);
    EXPECT_FALSE(lifecycle_->waitForPricesObserverToken());

    int waited = 0;
    lifecycle_->waitForPricesTask([&](foundation::TaskOutcome outcome) {
        EXPECT_TRUE(outcome.isSuccess());
        ++waited;
    });
    testsupport::drainMainLoop();
    EXPECT_EQ(waited, 1);
    const auto messages = events_->messages();
    const auto waiting = std::find(messages.begin(), messages.end(), "Waiting for prices to be applied");
    const auto continuing = std::find(messages.begin(), messages.end(), "Continuing now that prices have been applied");
    ASSERT_NE(waiting, messages.end());
    EXPECT_LT(waiting, continuing);
    EXPECT_FALSE(lifecycle_->waitForPricesGroup());

    // A second notification reaches no observer.
    center.post(refreshed);
    testsupport::drainMainLoop();
    EXPECT_EQ(events_->count("Received contentRefreshed notification that prices have been applied"), 1U);
    EXPECT_EQ(waited, 1);
}

} // namespace

namespace {

TEST_F(InstallTaskTest, LaunchedForThePackageUITestTheTestPackageIsOpened)
{
    const auto testPackage = temp_.path() / "testPackage" / "Test.qvpkg";
    auto package = vitrane::core::Package::make();
    archivetests::writePackage(*package, testPackage);
    standard_->set(std::string(vitrane::app::Document::uiTestArgument), true);
    auto given = installCollaborators();
    given.testPackageURL = [testPackage]() -> std::optional<fs::path> { return testPackage; };
    launch(std::move(given));
    lifecycle_->cancelAllSequences();

    std::optional<foundation::Result<std::shared_ptr<vitrane::app::Document>, foundation::AnyError>> opened;
    lifecycle_->loadInstalledPackageDocument([&](auto result) { opened.emplace(std::move(result)); });
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return opened.has_value(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(opened->isSuccess()) << opened->error().description();
    EXPECT_EQ(opened->value()->fileURL(), testPackage);
    opened->value()->close();
}

} // namespace

namespace {

// The failed installation's alerts are drawn: each window shows its title and the error's text.
TEST_F(InstallTaskTest, TheDownloadAndPriceAlertsShowTheirTitlesAndTheErrorText)
{
    ASSERT_TRUE(testsupport::gtk::usePrivateDisplay());
    struct Case {
        const char* name;
        bool refuseTheSwap;
        const char* title;
    };
    for (const auto& given :
        {Case{"failed swap", true, "Download Error"}, Case{"failed prices", false, "Error Fetching Prices"}}) {
        SCOPED_TRACE(given.name);
        startAfresh();
        fs::remove_all(temp_.path() / "packages-staging");
        fs::remove_all(temp_.path() / "packages-backup");
        server_.script(
            "POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.status = 404, .body = "{}"});
        auto presenter = std::make_shared<vitrane::app::WindowAlertPresenter>();
        auto collaborators = installCollaborators();
        collaborators.alertPresenter = presenter;
        launch(std::move(collaborators));
        lifecycle_->cancelAllSequences();
        lifecycle_->session()->selectedStore = testStore();
        downloadPackage();
        refuseMovesOf_ = given.refuseTheSwap ? std::optional<std::string>("packages-staging") : std::nullopt;

        const auto outcome = installBundles();
        ASSERT_TRUE(outcome.isFailure());
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return presenter->openWindows().size() == 1; }));
        auto& window = *presenter->openWindows()[0];
        ASSERT_TRUE(testsupport::gtk::waitUntilDrawn(window));
        const auto description = window.viewHost().description();
        EXPECT_NE(description.find(given.title), std::string::npos) << description;
        EXPECT_NE(description.find("Error: " + outcome.error()->description()), std::string::npos) << description;
        if (lifecycle_->installedDocument())
            lifecycle_->installedDocument()->close();
    }
}

} // namespace

namespace {

// The content controller's display over the real root view controller: every call forwards to it.
class RootDisplay final : public vitrane::app::ContentControllerDisplay {
public:
    explicit RootDisplay(std::shared_ptr<vitrane::app::RootViewController> root)
        : root_(std::move(root))
    {
    }
    std::shared_ptr<vitrane::app::Document> currentDocument() override { return root_->currentDocument(); }
    std::shared_ptr<vitrane::app::Document> documentViewControllerDocument() override
    {
        return root_->documentViewController() ? root_->currentDocument() : nullptr;
    }
    std::shared_ptr<vitrane::app::DocumentViewDisplayModel> displayModel() override { return root_->displayModel(); }
    void clearDocumentViewController() override { root_->removeDocumentViewControllers(nullptr); }
    void removeDocumentViewControllers() override { root_->removeDocumentViewControllers(nullptr); }
    void clearCurrentDocument() override { root_->setCurrentDocument(nullptr); }
    void closeDocument(const std::shared_ptr<vitrane::app::Document>& document) override
    {
        root_->closeDocument(document);
    }
    foundation::Future<std::monostate> openDocument(
        const fs::path& url, std::optional<foundation::UUID> waitingForClosureOfPackage) override
    {
        foundation::Promise<std::monostate> opened;
        std::optional<std::string> waiting;
        if (waitingForClosureOfPackage)
            waiting = waitingForClosureOfPackage->uuidString();
        root_->openDocument(url, waiting).onCompleteOnMain([opened](const auto&) { opened.complete({}); });
        return opened.future();
    }
    foundation::Future<std::monostate> resetContent() override
    {
        foundation::Promise<std::monostate> reset;
        root_->resetContent().onCompleteOnMain([reset](const auto&) { reset.complete({}); });
        return reset.future();
    }
    void showPage(const std::shared_ptr<vitrane::core::Page>&) override { }
    void showScreenSavers() override { }
    void closeScreenSavers() override { }

private:
    std::shared_ptr<vitrane::app::RootViewController> root_;
};

// The lifecycle is given its content controller before it exists; the real one, made over the
// launched lifecycle, takes every call from then on.
class LaterContentController final : public vitrane::app::LifecycleContentController {
public:
    std::shared_ptr<vitrane::app::ContentController> target;
    void refreshViews(std::function<void()> completion) override { target->refreshViews(std::move(completion)); }
    void flipContent(std::function<void()> completion) override { target->flipContent(std::move(completion)); }
    void resetUserEventsSession() override { target->resetUserEventsSession(); }
};

// A device without content: the bootstrap registers it, downloads and installs the package and
// starts the registration sequence, whose display opens the package; its prices, applied by the
// opened document, let the sequence finish. Nothing is posted by the test.
TEST_F(InstallTaskTest, AFirstStartWithoutContentEndsWithThePackageShownAfterItsPrices)
{
    const auto archive = servePackage();
    server_.script("POST", "/api/v1/device/register",
        testsupport::ScriptedAnswer{.body = R"({"vastelCDNPackageURL":")" + server_.baseURL()
                + R"(/cdn/Package1.zip","vastelCDNPackageMD5":")" + vitrane::app::md5HexDigest(archive).value()
                + R"(","packageId":"PKG-1","targetDeviceCode":"J1","zmmDeviceType":"Desk"})"});
    server_.script("GET", "/api/v1/stores/R123/hours-per-day", testsupport::ScriptedAnswer{.body = hoursJSON});
    server_.script("POST", "/api/v1/device/register/price", testsupport::ScriptedAnswer{.body = priceAnswer});

    auto content = std::make_shared<LaterContentController>();
    auto given = installCollaborators();
    given.contentController = content;
    launch(std::move(given));
    lifecycle_->cancelAllSequences();
    testsupport::drainMainLoop();

    // The opened document loads its prices from the packages folder of this device.
    vitrane::app::RootViewController::Collaborators rootCollaborators;
    rootCollaborators.lifecycle = lifecycle_;
    rootCollaborators.showsOverlayWindows = false;
    rootCollaborators.checkInstalledProfiles = [](std::function<void(bool)> answer) { answer(false); };
    rootCollaborators.documentCollaborators.loadPricing = [folder = packages()](
                                                              vitrane::app::LifecycleContext& lifecycle,
                                                              const std::shared_ptr<vitrane::core::Package>& package,
                                                              vitrane::app::PricingManager::Completion completion) {
        vitrane::app::PricingManager pricing(vitrane::app::PricingManager::Collaborators{
            .isBuilderPreviewMode = [] { return false; },
            .networkManager = lifecycle.networkManager(),
            .userDefaults = lifecycle.session()->userDefaults(),
            .packagesFolder = folder,
            .writeFile = {},
        });
        pricing.loadPricingData(package, std::move(completion));
    };
    auto root = vitrane::app::RootViewController::make(std::move(rootCollaborators));
    content->target = vitrane::app::ContentController::make({
        .display = std::make_shared<RootDisplay>(root),
        .lifecycle = lifecycle_,
        .session = nullptr,
        .configuration = nullptr,
        .pushManager = {},
        .folderURL = [root = temp_.path()](vitrane::app::AppFolder kind) { return root / subPath(kind); },
        .fileOperations = nullptr,
        .replacePackageArchiveReader = {},
    });

    // A brand-new device: no live packages folder at all.
    fs::remove_all(packages());
    auto& session = *lifecycle_->session();
    session.selectedStore = testStore();
    session.selectedPlanogramID = "PLANO-7";
    session.selectedProductSet = testProductSet();
    using State = vitrane::app::PackageDownloadManager::DownloadState;
    const auto bootstrap
        = std::dynamic_pointer_cast<vitrane::app::PackageDownloadManager>(lifecycle_->downloadAndBootstrapManager());
    ASSERT_TRUE(bootstrap);
    lifecycle_->downloadAndBootstrapManager()->startBootstrap();

    // A failed registration or package step ends the bootstrap for good (a video failure does not).
    const auto bootstrapFailed
        = [&] { return bootstrap->state.get() == State::failed && bootstrap->previousState() != State::videos; };
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return logged("Completed sequence registration") || bootstrapFailed(); }, std::chrono::seconds(90)));
    ASSERT_FALSE(bootstrapFailed()) << bootstrap->downloadError.get()->description();
    ASSERT_TRUE(logged("Completed sequence registration")) << testing::PrintToString(events_->messages());
    EXPECT_EQ(events_->count("Bootstrap started"), 1U);
    // The bootstrap only downloads; the install task unpacks the archive, once.
    EXPECT_EQ(events_->count("Installed package successfully into staging"), 1U);
    EXPECT_EQ(events_->count("Received contentRefreshed notification that prices have been applied"), 1U);
    EXPECT_EQ(events_->count("Dynamic feed loaded successfully"), 1U);
    EXPECT_FALSE(fs::exists(temp_.path() / "cache" / "packages" / "Package1.zip")) << "removed once unpacked";
    EXPECT_TRUE(fs::exists(packages() / "Package1.qvpkg"));
    EXPECT_TRUE(fs::exists(packages() / "pricing.json"));
    EXPECT_FALSE(fs::exists(temp_.path() / "packages-staging"));
    ASSERT_TRUE(root->currentDocument());
    EXPECT_EQ(root->currentDocument()->fileURL(), packages() / "Package1.qvpkg");
    EXPECT_TRUE(alerts_->alerts.empty());
    root->closeCurrentDocument();
    lifecycle_->installedDocument()->close();
}

} // namespace
