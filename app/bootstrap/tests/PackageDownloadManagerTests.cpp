#include "app/bootstrap/PackageDownloadManager.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "app/registration/tests/RegistrationTestSupport.h"
#include "app/support/FileDigest.h"
#include "app/videos/VideoDownloadManager.h"
#include "app/videos/VideoManager.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "foundation/coding/Coding.h"
#include "platform/reactive/Subject.h"
#include "platform/time/Clock.h"

namespace bootstrap_tests {
namespace {

namespace fs = std::filesystem;
using vitrane::app::PackageDownloadManager;
using State = PackageDownloadManager::DownloadState;

constexpr const char* registerPath = "/api/v1/device/register";
constexpr const char* zmmListPath = "/api/v1/zmm/content";
constexpr const char* storesPath = "/api/v1/stores/";
constexpr std::chrono::milliseconds halfSecond{500};

std::string storeJSON(const vitrane::core::Store& store)
{
    return foundation::coding::encode(store).value();
}

// The bootstrap over the test content server: the registration manager of the registration
// fixture, a video download manager per video step, a manual clock for the pauses and the
// debounce, and every system event recorded.
class BootstrapTest : public registration_tests::RegistrationFixture {
protected:
    void SetUp() override
    {
        RegistrationFixture::SetUp();
        allEvents_ = testsupport::SystemEventRecorder::install();
        standard_->set(std::string(vitrane::app::Session::Keys::storeNumber), platform::DefaultsValue("R123"));
        // The live packages folder exists from the first launch on (the configuration lives there).
        archivetests::writeFile(packages() / "Configuration.plist", "plist");
        manager_ = makeManager();
        stateRecord_ = manager_->state.publisher().sink([this](const State& state) { states_.push_back(state); });
        states_.clear();
    }
    void TearDown() override
    {
        stateRecord_.cancel();
        manager_.reset();
        RegistrationFixture::TearDown();
    }

    std::shared_ptr<PackageDownloadManager> makeManager()
    {
        PackageDownloadManager::Collaborators collaborators;
        collaborators.session = session_;
        collaborators.requestManager = ServerFixture::manager_;
        collaborators.registrationManager = registration_;
        collaborators.makeVideoDownloadManager = [this] {
            vitrane::app::VideoDownloadManager::Collaborators videos;
            videos.session = session_;
            videos.requestManager = ServerFixture::manager_;
            videos.videoManager = std::make_shared<vitrane::app::VideoManager>(
                vitrane::app::VideoManager::Collaborators{session_, temp_.path() / "videos", videoArea()});
            videos.productType = [] { return std::optional<std::string>("Abc12_3"); };
            videos.downloadArea = videoArea();
            videos.cdnConfiguration = server_.sessionConfiguration();
            lastVideos_ = std::make_shared<vitrane::app::VideoDownloadManager>(std::move(videos));
            if (prepareVideos_)
                prepareVideos_(*lastVideos_);
            return lastVideos_;
        };
        collaborators.currentLocation = [] { return std::optional<platform::Coordinate>(); };
        collaborators.isBuilderPreviewMode = [this] { return builderPreview_; };
        collaborators.startRegistrationSequence = [this] { ++registrationSequences_; };
        collaborators.currentLocaleIdentifier = [] { return std::string("en_US"); };
        return std::make_shared<PackageDownloadManager>(std::move(collaborators));
    }

    fs::path videoArea() const { return temp_.path() / "cache" / "videos"; }

    // A registration answer naming a served package archive and the media device type "Desk".
    void scriptRegistration(const std::string& extraMembers = {})
    {
        session_->selectedStore = registration_tests::testStore();
        session_->selectedProductSet = registration_tests::testProductSet(std::string("PKG-1"));
        const auto digest = servePackageArchive("PKG-1.zip", "PKG-1");
        server_.script("POST", registerPath,
            testsupport::ScriptedAnswer{.body = R"({"vastelCDNPackageURL":")" + server_.baseURL()
                    + R"(/cdn/PKG-1.zip","vastelCDNPackageMD5":")" + digest
                    + R"(","packageId":"PKG-1","targetDeviceCode":"J1","customClassCode":"CC",)"
                      R"("zmmDeviceType":"Desk")"
                    + extraMembers + "}"});
    }

    // One current media item of one served video, expiring well after the manual clock's today.
    void scriptOneVideo()
    {
        const auto file = temp_.path() / "served" / "loop.webm";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "video bytes";
        server_.serveFile("/cdn/loop.webm", file);
        server_.script("GET", zmmListPath,
            testsupport::ScriptedAnswer{.body = R"([{"type":"CURRENT","expirationDate":1900000000,"zmmFiles":[)"
                                                R"({"zmmFileName":"loop.webm","zmmFileTotalSize":1,"cdnUrl":")"
                    + server_.baseURL() + R"(/cdn/loop.webm","md5":")" + vitrane::app::md5HexDigest(file).value()
                    + R"("}],"playlistMetadataFiles":[]}])"});
    }

    ::testing::AssertionResult runUntilState(State wanted, State previous)
    {
        if (testsupport::runMainLoopUntil(
                [&] { return manager_->state.get() == wanted && manager_->previousState() == previous; },
                std::chrono::seconds(60)))
            return ::testing::AssertionSuccess();
        const auto& error = manager_->downloadError.get();
        return ::testing::AssertionFailure() << "state " << PackageDownloadManager::rawValue(manager_->state.get())
                                             << " after " << PackageDownloadManager::rawValue(manager_->previousState())
                                             << ", error " << (error ? error->description() : std::string("none"));
    }

    void advance(std::chrono::nanoseconds delta)
    {
        clock_.advance(delta);
        testsupport::drainMainLoop();
    }

    // The bootstrap's own info events, in order (the download layers add theirs).
    std::vector<std::string> infoMessages() const
    {
        static const std::set<std::string> own{
            "Register device success", "Start package download", "Bootstrap started"};
        std::vector<std::string> texts;
        for (const auto& event : allEvents_->events())
            if (event.eventType == vitrane::ui::SystemEventType::info && own.count(event.message))
                texts.push_back(event.message);
        return texts;
    }
    bool hasMessage(const std::string& text) const
    {
        const auto all = allEvents_->messages();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    platform::ManualClock clock_;
    platform::ScopedClock scopedClock_{clock_};
    std::shared_ptr<testsupport::SystemEventRecorder> allEvents_;
    std::shared_ptr<PackageDownloadManager> manager_;
    platform::AnyCancellable stateRecord_;
    std::vector<State> states_;
    bool builderPreview_ = false;
    int registrationSequences_ = 0;
    // The last video download manager made for a video step, and what is done to it when made.
    std::shared_ptr<vitrane::app::VideoDownloadManager> lastVideos_;
    std::function<void(vitrane::app::VideoDownloadManager&)> prepareVideos_;
};

TEST(DownloadState, RawValuesAreTheCaseNames)
{
    const std::pair<State, const char*> cases[] = {{State::idle, "idle"}, {State::registration, "registration"},
        {State::package, "package"}, {State::videos, "videos"},
        {State::noVideoPublishedFailure, "noVideoPublishedFailure"}, {State::failed, "failed"}};
    for (const auto& [state, name] : cases) {
        EXPECT_EQ(PackageDownloadManager::rawValue(state), name);
        EXPECT_EQ(PackageDownloadManager::downloadState(name), state);
    }
    EXPECT_FALSE(PackageDownloadManager::downloadState("Idle"));
    EXPECT_FALSE(PackageDownloadManager::downloadState(""));
}

TEST(DownloadState, FractionsAreClampedToOne)
{
    EXPECT_EQ(PackageDownloadManager::clampedFraction(1.2), 1.0);
    EXPECT_EQ(PackageDownloadManager::clampedFraction(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(PackageDownloadManager::clampedFraction(0.25), 0.25);
    EXPECT_EQ(PackageDownloadManager::clampedFraction(0), 0.0);
}

TEST_F(BootstrapTest, ASuccessfulBootstrapPassesEveryStepAndHandsOverHalfASecondLater)
{
    scriptRegistration();
    scriptOneVideo();
    manager_->registerAndDownloadAndBootstrap(false, std::nullopt);

    ASSERT_TRUE(runUntilState(State::idle, State::videos));
    EXPECT_EQ(manager_->zmmDeviceType(), "Desk");
    EXPECT_FALSE(manager_->downloadError.get());
    EXPECT_FALSE(manager_->downloadProgress.get());
    EXPECT_FALSE(manager_->isObservingFraction());
    // Downloaded and checked only: the registration sequence's install task unpacks it.
    EXPECT_EQ(registration_->cachedPackageFileURL(), std::optional<fs::path>(downloads() / "PKG-1.zip"));
    EXPECT_FALSE(fs::exists(staging() / "PKG-1.qvpkg"));
    EXPECT_FALSE(hasMessage("Installed package successfully into staging"));
    ASSERT_TRUE(session_->selectedProductSet.get());
    EXPECT_EQ(session_->selectedProductSet.get()->heroProduct.customClassCode, std::optional<std::string>("CC"));
    EXPECT_FALSE(session_->selectedProductSet.get()->heroProduct.customSubClassCode);
    EXPECT_EQ(server_.requests(zmmListPath).at(0).parameter("zmm-device-type"), std::optional<std::string>("Desk"));

    advance(halfSecond - std::chrono::milliseconds(1));
    EXPECT_EQ(registrationSequences_, 0);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(registrationSequences_, 1);

    EXPECT_EQ(states_,
        (std::vector<State>{
            State::registration, State::package, State::videos, State::videos, State::idle, State::idle}));
    EXPECT_EQ(infoMessages(),
        (std::vector<std::string>{"Register device success", "Start package download", "Bootstrap started"}));
}

TEST_F(BootstrapTest, TheRegisterSuccessLineLeavesTheKeyOutAndTheSessionTakesIt)
{
    const std::string key = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
    scriptRegistration(R"(,"encryptionKey":")" + key + "\"");
    server_.script("GET", zmmListPath, testsupport::ScriptedAnswer{.body = "[]"});
    testsupport::LogRecorder logs;
    manager_->registerAndDownloadAndBootstrap(false, std::nullopt);

    ASSERT_TRUE(runUntilState(State::noVideoPublishedFailure, State::videos));
    EXPECT_FALSE(session_->encryptionKey().isPassThrough());
    bool sawSuccessLine = false;
    for (const auto& [level, text] : logs.entries()) {
        EXPECT_EQ(text.find(key), std::string::npos) << text;
        if (text.rfind("register success: ", 0) == 0) {
            sawSuccessLine = true;
            EXPECT_EQ(level, foundation::logging::Level::debug);
        }
    }
    EXPECT_TRUE(sawSuccessLine);
    advance(halfSecond);
    EXPECT_EQ(registrationSequences_, 1);
}

TEST_F(BootstrapTest, ARegistrationFailureKeepsTheErrorAndDownloadsNothing)
{
    session_->selectedStore = registration_tests::testStore();
    session_->selectedProductSet = registration_tests::testProductSet(std::nullopt);
    server_.script("POST", registerPath, testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    manager_->registerAndDownloadAndBootstrap(false, std::nullopt);

    ASSERT_TRUE(runUntilState(State::failed, State::registration));
    EXPECT_TRUE(manager_->downloadError.get());
    EXPECT_FALSE(manager_->registrationResponse());
    EXPECT_EQ(states_, (std::vector<State>{State::registration, State::failed}));
    EXPECT_FALSE(hasMessage("Start package download"));
    EXPECT_TRUE(server_.requests("/cdn/PKG-1.zip").empty());
    const auto analytics = analytics_->events();
    EXPECT_NE(
        std::find(analytics.begin(), analytics.end(),
            server_tests::AnalyticsRecorder::Event{"app-error", "AppError", {{"AppError", "package download error"}}}),
        analytics.end());
    advance(std::chrono::seconds(1));
    EXPECT_EQ(registrationSequences_, 0);
}

TEST_F(BootstrapTest, WithoutAPublishedVideoTheRegistrationSequenceStartsAllTheSame)
{
    scriptRegistration();
    server_.script("GET", zmmListPath, testsupport::ScriptedAnswer{.body = "[]"});
    for (const bool builderPreview : {false, true}) {
        SCOPED_TRACE(builderPreview ? "builder preview" : "device");
        builderPreview_ = builderPreview;
        registrationSequences_ = 0;
        allEvents_->clear();
        manager_->registerAndDownloadAndBootstrap(false, std::nullopt);

        ASSERT_TRUE(runUntilState(State::noVideoPublishedFailure, State::videos));
        EXPECT_EQ(manager_->downloadError.get().has_value(), !builderPreview);
        const auto messages = allEvents_->messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
            [](const std::string& text) { return text.rfind("Video Download failed. Error - Optional(\"", 0) == 0; }));
        advance(halfSecond);
        EXPECT_EQ(registrationSequences_, 1);
        EXPECT_EQ(manager_->state.get(), State::idle);
        EXPECT_FALSE(manager_->downloadError.get());
    }
}

// The video step starts with no retry pending on its download manager: one scheduled there is
// cancelled, with its budget, before the download (which here finds no video published).
TEST_F(BootstrapTest, TheVideoStepCancelsARetryPendingOnItsDownloadManager)
{
    scriptRegistration();
    server_.script("GET", zmmListPath, testsupport::ScriptedAnswer{.body = "[]"});
    prepareVideos_ = [](vitrane::app::VideoDownloadManager& videos) {
        videos.setRemainingDownloadRetries(2);
        videos.scheduleDownloadRetry();
    };
    manager_->registerAndDownloadAndBootstrap(false, std::nullopt);

    ASSERT_TRUE(runUntilState(State::noVideoPublishedFailure, State::videos));
    ASSERT_TRUE(lastVideos_);
    EXPECT_EQ(allEvents_->count(vitrane::ui::SystemEventType::info, "Cancel video download retry"), 1u);
    EXPECT_EQ(lastVideos_->remainingDownloadRetries(), 0);
    EXPECT_FALSE(lastVideos_->hasPendingDownloadRetry());
    advance(std::chrono::seconds(120));
    EXPECT_EQ(allEvents_->count("Video download retry"), 0u);
    EXPECT_EQ(server_.requests(zmmListPath).size(), 1u);
}

TEST_F(BootstrapTest, TheFractionIsDebouncedAndClamped)
{
    platform::PassthroughSubject<double, platform::Never> fraction;
    std::vector<double> seen;
    auto record = manager_->fractionCompleted.publisher().sink([&](const double& value) { seen.push_back(value); });
    seen.clear();
    manager_->observeFraction(fraction.eraseToAnyPublisher());

    const auto step = std::chrono::milliseconds(10);
    fraction.send(0.1);
    advance(step);
    fraction.send(0.3);
    advance(step);
    fraction.send(0.6);
    EXPECT_TRUE(seen.empty());
    advance(std::chrono::milliseconds(42));
    EXPECT_EQ(seen, std::vector<double>{0.6});

    fraction.send(1.2);
    advance(std::chrono::milliseconds(42));
    fraction.send(std::numeric_limits<double>::quiet_NaN());
    advance(std::chrono::milliseconds(42));
    EXPECT_EQ(seen, (std::vector<double>{0.6, 1.0, 1.0}));
}

TEST_F(BootstrapTest, APreviewOfAnUnlistedStoreStopsWithoutAState)
{
    server_.script("GET", storesPath,
        testsupport::ScriptedAnswer{.body = "[" + storeJSON(registration_tests::testStore("R123")) + "]"});
    vitrane::core::OnDevicePreviewSettings settings;
    settings.countryCode2L = "CH";
    settings.storeNumber = "R999";
    manager_->startBootstrap(settings);

    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return hasMessage("Could not resolve store: R999"); }, std::chrono::seconds(30)));
    advance(std::chrono::seconds(1));
    EXPECT_EQ(manager_->state.get(), State::idle);
    EXPECT_TRUE(states_.empty());
    EXPECT_FALSE(session_->selectedStore.get());
    EXPECT_TRUE(server_.requests(registerPath).empty());
    EXPECT_EQ(server_.requests(storesPath).at(0).parameter("country-code-2l"), std::optional<std::string>("CH"));
    const auto analytics = analytics_->events();
    EXPECT_NE(std::find(analytics.begin(), analytics.end(),
                  server_tests::AnalyticsRecorder::Event{"app-error", "AppError", {{"AppError", "store not found"}}}),
        analytics.end());
}

TEST_F(BootstrapTest, APreviewSelectsItsStoreAndProductsAndRegistersHalfASecondLater)
{
    server_.script("GET", storesPath,
        testsupport::ScriptedAnswer{.body = "[" + storeJSON(registration_tests::testStore("R100")) + ","
                + storeJSON(registration_tests::testStore("R123")) + "]"});
    server_.script("POST", registerPath, testsupport::ScriptedAnswer{.status = 500, .body = "{}"});
    vitrane::core::OnDevicePreviewSettings settings;
    settings.packageID = foundation::UUID::random();
    settings.countryCode2L = "CH";
    settings.storeNumber = "R123";
    settings.isLindrel = true;
    settings.heroProductMPN = "MPN-H";
    settings.accessories = {"ACC-1", "ACC-2"};
    settings.previewArchiveID = "ARCHIVE-7";
    session_->selectedPlanogramID = "PLANO-OLD";
    manager_->startBootstrap(settings);

    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return session_->selectedStore.get().has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(session_->selectedStore.get()->storeNumber, "R123");
    ASSERT_TRUE(session_->selectedProductSet.get());
    const auto& set = *session_->selectedProductSet.get();
    EXPECT_EQ(set.heroProduct.partNumber, "MPN-H");
    ASSERT_EQ(set.otherProducts.size(), 2u);
    EXPECT_EQ(set.otherProducts[1].partNumber, "ACC-2");
    EXPECT_EQ(set.packageID, std::optional<std::string>(settings.packageID.uuidString()));
    EXPECT_TRUE(set.isLindrel);
    EXPECT_FALSE(session_->selectedPlanogramID);
    EXPECT_TRUE(states_.empty());

    advance(halfSecond);
    ASSERT_TRUE(runUntilState(State::failed, State::registration));
    const auto sent = server_.requests(registerPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].body.find("ARCHIVE-7"), std::string::npos);
}

} // namespace
} // namespace bootstrap_tests
