// One content-update cycle on the loopback content server with all five kinds differing: the
// status check, a package of about 50 MB downloaded, verified and staged, store hours and
// configuration stored, 20 video files downloaded, verified and installed, the package swap, then
// the hand-off (the defaults file and the daemon's preservation, answered at once here) and the
// four device-status reports. The differing prices wait for the next check, as they do whenever a
// package or videos come in the same answer. Its peer downloads the same 21 files bare with the
// HTTP client.
//
// The swap is the content controller's over the root view controller and the window manager, through
// the program's display port (without screensaver windows). The installed package (the example
// package) is open as the current document with its landing page in a window. The swap closes it,
// removes the backup the installation left, keeps "packages" as "packages-backup", moves
// "packages-staging" into place and opens the downloaded package (the example package under
// another identifier, with the 50 MB file beside it) into the root view and the landing window; it
// ends when the controller's swap has completed. Both packages show the same landing page, so its
// window stays open and shows the new document without a new frame. The opened document's prices
// are not loaded (no price file and no price answer are part of the cycle). The counter "swap_ms"
// is the swap alone; before each cycle, with the timer paused, the example package is installed
// and opened again.
//
// Needs a display: run under xvfb-run, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/rel/bench/updatecycle_bench
#include <benchmark/benchmark.h>
#include <glib.h>
#include <zip.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/AnalyticsAppEvent.h"
#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/daemon/DemodInterface.h"
#include "app/document/Document.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/DeviceFacts.h"
#include "app/server/QVXEndpointAdapter.h"
#include "app/session/Session.h"
#include "app/shell/ContentController.h"
#include "app/shell/RootContentDisplay.h"
#include "app/shell/RootViewController.h"
#include "app/shell/WindowManager.h"
#include "app/support/FileDigest.h"
#include "app/updates/PushManager.h"
#include "app/videos/VideoDownloadManager.h"
#include "app/videos/VideoManager.h"
#include "bench/BenchSupport.h"
#include "bench/PeerRatio.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/package/Package.h"
#include "foundation/network/NetworkManager.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/Stub.h"
#include "foundation/utilities/UUID.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/gtk/Gtk.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/contentserver/ContentServer.h"

namespace {

namespace fs = std::filesystem;
using vitrane::app::ContentAssetID;

constexpr std::size_t payloadSize = 50u * 1024 * 1024;
constexpr int videoCount = 20;
constexpr std::size_t videoSize = 2u * 1024 * 1024;
// Package, store hours, configuration and videos; the prices that differ too are left for the
// next check when a package or videos come in the same answer.
constexpr std::size_t appliedKinds = 4;
// The identifier in the example package's manifest.
constexpr std::string_view exampleIdentifier = "5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D";

fs::path benchFolder()
{
    static const auto folder = benchsupport::processFolder("update-cycle-bench");
    return folder;
}

using benchsupport::pumpUntil;

void writeBytes(const fs::path& file, std::size_t size, unsigned seed)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::string chunk(1 << 20, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>((i * 131 + seed) ^ (i >> 9));
    for (std::size_t done = 0; done < size; done += chunk.size())
        out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - done)));
}

using benchsupport::zipFolder;

// Answers the preservation at once: the daemon's own work is not what is measured.
class ImmediateDemod final : public vitrane::app::DemodInterface {
public:
    void wakeDemod() override { }
    void sendUpdateRequest(UpdateHandler handler) override { handler(true, std::nullopt); }
    void sendUpdateCompleteRequest(UpdateHandler) override { }
    void startSendingHeartbeat() override { }
    void validateHeartbeat() override { }
    foundation::Result<std::string, vitrane::app::ZudStoreDemoManagerError> getAppDataFolderPath() override
    {
        return foundation::Result<std::string, vitrane::app::ZudStoreDemoManagerError>::success("");
    }
    foundation::Result<vitrane::app::ZudStoreDemoManager::Done, vitrane::app::ZudStoreDemoManagerError>
    preserveAppDataToPersistentStorage() override
    {
        return foundation::Result<vitrane::app::ZudStoreDemoManager::Done,
            vitrane::app::ZudStoreDemoManagerError>::success({});
    }
    bool isFrozen() override { return false; }
    bool isManaged() override { return true; }
};

// The served content: the package archive, the videos, and the update answers.
struct World {
    testsupport::ContentServer server;
    fs::path root = benchFolder() / "app";
    std::vector<fs::path> files; // every file a cycle downloads, for the peer
    std::vector<std::string> urls;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<vitrane::app::Configuration> configuration;
    std::shared_ptr<vitrane::app::Session> session;
    std::shared_ptr<vitrane::core::NetworkRequestManager> manager;
    std::shared_ptr<vitrane::app::RegistrationManager> registration;
    std::shared_ptr<vitrane::app::VideoManager> videos;
    std::shared_ptr<vitrane::app::VideoDownloadManager> videoDownloads;
    std::shared_ptr<vitrane::app::Lifecycle> lifecycle = vitrane::app::Lifecycle::make({});
    // The display layer of the swap.
    std::shared_ptr<vitrane::app::WindowManager> windows;
    std::shared_ptr<vitrane::app::RootViewController> rootView;
    std::shared_ptr<vitrane::app::ContentController> content;
    // The push manager of the running cycle, told of the swap's end.
    std::shared_ptr<vitrane::app::PushManager> push;

    fs::path packages() const { return root / "packages"; }

    World()
    {
        fs::create_directories(packages());
        const vitrane::app::PropertyListValue::Dictionary shipped{{"Environments",
            vitrane::app::PropertyListValue::Dictionary{
                {"PROD", vitrane::app::PropertyListValue::Dictionary{{"host", server.host()}}}}}};
        fs::create_directories(root / "resources");
        std::ofstream(root / "resources" / "Configuration.plist") << *vitrane::app::xmlPropertyList(shipped);
        defaults = std::make_shared<platform::UserDefaults>("standard", root / "defaults");
        vitrane::app::Configuration::Settings settings;
        settings.packagesFolder = packages();
        settings.resourcesFolder = root / "resources";
        settings.defaults = defaults;
        settings.profileCheck = [] { return vitrane::app::Configuration::Profiles{}; };
        configuration = std::make_shared<vitrane::app::Configuration>(std::move(settings));
        vitrane::app::Session::Collaborators sessionCollaborators;
        sessionCollaborators.packagesFolder = [this] { return packages(); };
        sessionCollaborators.legacySecretStore = platform::SecretStore::makeFileStore(root / "secrets");
        session = std::make_shared<vitrane::app::Session>(nullptr, defaults, nullptr, sessionCollaborators);
        pumpUntil([&] { return session->hasFinishedStartUp(); });
        auto store = vitrane::core::Store::empty();
        store.storeNumber = "R123";
        store.defaultLocale = "de_CH";
        store.supportedLocales = {"de_CH"};
        store.country.countryCode2L = "CH";
        store.country.countryCode3L = "CHE";
        store.country.countryName = "Switzerland";
        session->setBootstrappedStore(store);
        session->setBootstrappedVitraneBundlePosition(1);
        defaults->set("storeNumber", std::string("R123"));

        auto adapter
            = std::make_shared<vitrane::app::QVXEndpointAdapter>(vitrane::app::QVXEndpointAdapter::Collaborators{
                configuration, session, vitrane::app::DeviceFacts::system(), "314159"});
        auto sessionConfiguration = server.sessionConfiguration();
        sessionConfiguration.timeoutIntervalForRequest = 120;
        manager = vitrane::core::NetworkRequestManager::make(adapter, sessionConfiguration, std::nullopt);

        vitrane::app::RegistrationManager::Collaborators collaborators;
        collaborators.session = session;
        collaborators.requestManager = manager;
        collaborators.packageArchiveReader = std::make_shared<vitrane::core::PackageArchiveReader>();
        collaborators.configuration = configuration;
        collaborators.folder = [this](vitrane::app::AppFolder kind) { return root / vitrane::app::subPath(kind); };
        collaborators.downloadFolder = root / "caches" / "packages";
        collaborators.cdnConfiguration = server.sessionConfiguration();
        registration = std::make_shared<vitrane::app::RegistrationManager>(std::move(collaborators));

        videos = std::make_shared<vitrane::app::VideoManager>(
            vitrane::app::VideoManager::Collaborators{session, root / "videos", root / "caches" / "videos"});
        vitrane::app::VideoDownloadManager::Collaborators videoCollaborators;
        videoCollaborators.session = session;
        videoCollaborators.requestManager = manager;
        videoCollaborators.videoManager = videos;
        videoCollaborators.productType = [] { return std::optional<std::string>("Abc12_3"); };
        videoCollaborators.downloadArea = root / "caches" / "videos";
        videoCollaborators.cdnConfiguration = server.sessionConfiguration();
        videoDownloads = std::make_shared<vitrane::app::VideoDownloadManager>(std::move(videoCollaborators));

        servePackage();
        serveVideos();
        makeDisplay();
        installShownPackage();

        // A server's configuration replaces the shipped one whole: it names the environments too.
        const auto environments = R"("Environments":{"PROD":{"host":")" + server.host() + "\"}}";
        server.script("GET", "/api/v1/device/update/configuration",
            testsupport::ScriptedAnswer{.body = R"({"MaximumUpdateDelayTimeInterval":1,)" + environments + "}"});
        server.script("POST", "/api/v1/device/update/price",
            testsupport::ScriptedAnswer{.body = R"([{"locale":"de_CH","products":[],"accessories":[]}])"});
        std::optional<bool> stored;
        auto saved = shipped;
        saved.emplace("MaximumUpdateDelayTimeInterval", 1);
        configuration->saveServerConfiguration(saved, "1", [&](bool done) { stored = done; });
        pumpUntil([&] { return stored.has_value(); });
    }

    void servePackage()
    {
        // The example package under an identifier of its own, so that it opens as a package other
        // than the installed one.
        const auto source = benchFolder() / "source" / "N";
        fs::create_directories(source.parent_path());
        fs::copy(VITRANE_EXAMPLE_PACKAGE, source, fs::copy_options::recursive);
        std::string manifest;
        {
            std::ifstream in(source / "manifest.json", std::ios::binary);
            manifest.assign(std::istreambuf_iterator<char>(in), {});
        }
        const auto identifier = manifest.find(exampleIdentifier);
        if (identifier == std::string::npos)
            throw std::runtime_error("the example package's identifier was not found");
        manifest.replace(identifier, exampleIdentifier.size(), foundation::UUID::random().uuidString());
        std::ofstream(source / "manifest.json", std::ios::binary | std::ios::trunc) << manifest;
        writeBytes(source / "payload.bin", payloadSize, 1);
        const auto file = benchFolder() / "served" / "N.zip";
        zipFolder(source, "N", file);
        fs::remove_all(benchFolder() / "source");
        server.serveFile("/cdn/N.zip", file);
        files.push_back(file);
        urls.push_back(server.baseURL() + "/cdn/N.zip");
        server.script("GET", "/api/v1/device/update/package",
            testsupport::ScriptedAnswer{.body = R"({"packageId":"PKG-2","vastelCDNPackageURL":")" + urls.back()
                    + R"(","vastelCDNPackageMD5":")" + *vitrane::app::md5HexDigest(file) + "\"}"});
    }

    // The root view controller with its page windows, and the content controller over them.
    void makeDisplay()
    {
        vitrane::app::WindowManager::Collaborators windowCollaborators;
        windowCollaborators.lifecycle = lifecycle;
        windowCollaborators.isScreenSaverOrBlackout = [this] {
            return content
                && (content->isDisplaying(vitrane::app::DisplayState::Case::screenSaver)
                    || content->isDisplaying(vitrane::app::DisplayState::Case::blackout));
        };
        windowCollaborators.logEvent = [](const vitrane::app::AnalyticsAppEvent&) {};
        windows = vitrane::app::WindowManager::make(std::move(windowCollaborators));

        vitrane::app::RootViewController::Collaborators rootCollaborators;
        rootCollaborators.lifecycle = lifecycle;
        rootCollaborators.windowManager = windows;
        rootCollaborators.showsOverlayWindows = false;
        rootCollaborators.checkInstalledProfiles = [](std::function<void(bool)> answer) { answer(false); };
        // Prices are not part of the swap: the document would load them after it has opened.
        rootCollaborators.documentCollaborators.loadPricing
            = [](vitrane::app::LifecycleContext&, const std::shared_ptr<vitrane::core::Package>&,
                  vitrane::app::Document::PricingCompletion) {};
        rootView = vitrane::app::RootViewController::make(std::move(rootCollaborators));

        vitrane::app::ContentController::Collaborators contentCollaborators;
        contentCollaborators.display = std::make_shared<vitrane::app::RootContentDisplay>(rootView, nullptr);
        contentCollaborators.lifecycle = lifecycle;
        contentCollaborators.session = session;
        contentCollaborators.configuration = configuration;
        contentCollaborators.pushManager = [this] { return push; };
        contentCollaborators.folderURL
            = [this](vitrane::app::AppFolder kind) { return root / vitrane::app::subPath(kind); };
        content = vitrane::app::ContentController::make(std::move(contentCollaborators));
    }

    // The example package installed in place of any other (the packages folder's other files
    // stay) and opened as the current document, its landing page in a window.
    void installShownPackage()
    {
        rootView->removeDocumentViewControllers(nullptr);
        rootView->closeCurrentDocument();
        for (const auto& entry : fs::directory_iterator(packages()))
            if (entry.path().extension() == ".qvpkg")
                fs::remove_all(entry.path());
        fs::copy(VITRANE_EXAMPLE_PACKAGE, packages() / "Installed.qvpkg", fs::copy_options::recursive);
        auto refreshed = content->refreshViews();
        pumpUntil([&] { return refreshed.isCompleted(); });
        if (!rootView->currentDocument())
            throw std::runtime_error("the installed package did not open");
    }

    // The windows go before the document they show.
    void tearDown()
    {
        windows->closeAllWindows();
        windows->setDocument(nullptr);
        rootView->closeCurrentDocument();
        push.reset();
        content.reset();
        rootView.reset();
        windows.reset();
        for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) { }
    }

    void serveVideos()
    {
        std::string list = R"([{"type":"CURRENT","zmmFiles":[)";
        for (int i = 0; i < videoCount; ++i) {
            const auto name = "clip" + std::to_string(i) + ".mp4";
            const auto file = benchFolder() / "served" / name;
            writeBytes(file, videoSize, static_cast<unsigned>(i + 2));
            server.serveFile("/cdn/" + name, file);
            files.push_back(file);
            urls.push_back(server.baseURL() + "/cdn/" + name);
            list += (i ? "," : "") + std::string(R"({"zmmFileName":")") + name + R"(","zmmFileTotalSize":)"
                + std::to_string(videoSize) + R"(,"cdnUrl":")" + urls.back() + R"(","md5":")"
                + *vitrane::app::md5HexDigest(file) + "\"}";
        }
        list += R"(],"playlistMetadataFiles":[]}])";
        server.script("GET", "/api/v1/device/update/zmm", testsupport::ScriptedAnswer{.body = list});
    }
};

bool worldMade = false;

World& world()
{
    static World instance;
    worldMade = true;
    return instance;
}

void BM_BareDownloads(benchmark::State& state)
{
    using namespace foundation::network;
    auto& w = world();
    const auto folder = benchFolder() / "bare";
    for (auto _ : state) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto client = std::make_shared<NetworkManager>(w.server.sessionConfiguration(), std::nullopt,
            std::make_shared<OSLogger>(), LogSettings::defaultSettings());
        std::size_t done = 0;
        bool failed = false;
        for (std::size_t i = 0; i < w.urls.size(); ++i)
            client->request(w.urls[i], HTTPMethod::GET, std::nullopt,
                RequestTask::download(folder / w.files[i].filename()), RequestMode::noAuth, Stub{},
                platform::DispatchQueue::main(), {}, [&](RequestResult result) {
                    failed = failed || result.isFailure();
                    ++done;
                });
        pumpUntil([&] { return done == w.urls.size(); });
        if (failed)
            state.SkipWithError("a bare download failed");
    }
}

void BM_UpdateCycle(benchmark::State& state)
{
    auto& w = world();
    double swapSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.push.reset();
        w.installShownPackage();
        w.session->localContentStatusMap()->setMap({});
        w.lifecycle->mode().contentShown();
        w.lifecycle->mode().packageFlipEnded();
        fs::remove_all(w.root / "packages-staging");
        fs::remove_all(w.root / "packages-backup");
        const auto token = std::to_string(state.iterations());
        w.server.script("GET", "/api/v1/device/status",
            testsupport::ScriptedAnswer{.body = R"({"packageServerNotifyUUID":"K)" + token
                    + R"(","pricingServerNotifyUUID":"P)" + token + R"(","storeHourServerNotifyUUID":"H)" + token
                    + R"(","configServerNotifyUUID":"C)" + token + R"(","zmmServerNotifyUUID":"V)" + token + "\"}"});
        w.server.clearRequests();
        vitrane::app::PushManager::Collaborators collaborators;
        collaborators.lifecycle = w.lifecycle;
        collaborators.session = w.session;
        collaborators.configuration = w.configuration;
        collaborators.networkManager = w.manager;
        collaborators.registrationManager = w.registration;
        collaborators.demod = std::make_shared<ImmediateDemod>();
        collaborators.videoDownloadManager = w.videoDownloads;
        collaborators.storeStatusMode = [] { return vitrane::app::StoreStatusMode::blackout; };
        collaborators.saveStoreHours = [](const vitrane::core::Store::StoreHours&) {};
        collaborators.isScreenSaverShowing = [] { return false; };
        collaborators.currentPackage = [&w] { return w.rootView->currentPackage(); };
        collaborators.packagesFolder = [&w] { return w.packages(); };
        w.push = std::make_shared<vitrane::app::PushManager>(std::move(collaborators));
        const auto& push = w.push;
        state.ResumeTiming();

        push->verifyContentStatus();
        // Staged and applied: every kind recorded, the package waiting for its swap. The prices are
        // not among them: with a package or videos in the same answer they wait for the next check.
        // A check or an update that fails leaves nothing to wait for: the cycle gives up after two minutes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        pumpUntil([&] {
            return push->pendingPostTokens().size() == appliedKinds
                || (push->lastScheduledDelay() && push->pendingUpdates().empty())
                || std::chrono::steady_clock::now() > deadline;
        });
        if (push->pendingPostTokens().size() != appliedKinds) {
            state.SkipWithError("not every kind was applied");
            break;
        }
        // The swap: the content controller tells the push manager of its end.
        const auto swapStart = std::chrono::steady_clock::now();
        auto swapped = w.content->flipContent();
        pumpUntil([&] { return swapped.isCompleted(); });
        swapSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - swapStart).count();
        const auto shown = w.rootView->currentDocument();
        if (!shown || shown->fileURL() != w.packages() / "N.qvpkg"
            || push->pendingUpdates().contains(ContentAssetID::package)) {
            state.SkipWithError("the downloaded package was not swapped in");
            break;
        }
        push->persistDataOnSARVO();
        pumpUntil([&] { return push->pendingPostTokens().empty(); });
    }
    state.counters["swap_ms"] = benchmark::Counter(swapSeconds * 1000, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_BareDownloads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UpdateCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    if (!platform::gtk::initializeGtk()) {
        std::fprintf(stderr, "The package swap opens windows: run under xvfb-run.\n");
        return 1;
    }
    // Wakes the main loop now and then, so that a wait with a deadline sees it pass.
    g_timeout_add(
        100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_UpdateCycle", "BM_BareDownloads");
    auto arguments = bench::interleavedByDefault(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    const int status = bench::runBenchmarks(count, arguments.data(), reporter);
    if (worldMade)
        world().tearDown();
    fs::remove_all(benchFolder());
    return status;
}
