// One content-update cycle on the loopback content server with all five kinds differing: the
// status check, a package of about 50 MB downloaded, verified and staged, store hours and
// configuration stored, 20 video files downloaded, verified and installed, then the hand-off (the
// defaults file and the daemon's preservation, answered at once here) and the four device-status
// reports. The differing prices wait for the next check, as they do whenever a package or videos
// come in the same answer. Its peer downloads the same 21 files bare with the HTTP client. The
// package swap of the display layer is not part of the cycle measured here.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <zip.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/daemon/DemodInterface.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/registration/RegistrationManager.h"
#include "app/server/DeviceFacts.h"
#include "app/server/QVXEndpointAdapter.h"
#include "app/session/Session.h"
#include "app/support/FileDigest.h"
#include "app/updates/PushManager.h"
#include "app/videos/VideoDownloadManager.h"
#include "app/videos/VideoManager.h"
#include "bench/BenchSupport.h"
#include "bench/PeerRatio.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/dataservices/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "foundation/network/NetworkManager.h"
#include "foundation/network/OSLogger.h"
#include "foundation/network/Stub.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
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
    std::shared_ptr<vitrane::core::Package> package;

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
        package = vitrane::core::Package::make();
        package->manifest.identifier = foundation::UUID::random();
        package->settings()->setQuelmProject(
            std::make_shared<vitrane::core::QuelmProject>(vitrane::core::DSGroup{1, "G"}, 7, "Spring", "",
                std::vector<std::string>{}, vitrane::core::ProjectContentSource::quelm));
        package->setStore(store);
        package->url = packages() / "Demo.qvpkg";
        auto written = package->write(false, false);
        pumpUntil([&] { return written.isCompleted(); });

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
        const auto source = benchFolder() / "source" / "N";
        auto written = vitrane::core::Package::make();
        written->url = source;
        auto writing = written->write(false, false);
        pumpUntil([&] { return writing.isCompleted(); });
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

World& world()
{
    static World instance;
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
    for (auto _ : state) {
        state.PauseTiming();
        w.session->localContentStatusMap()->setMap({});
        w.lifecycle->isNormalMode = true;
        w.lifecycle->isPackageFlipPrepared = false;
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
        collaborators.currentPackage = [&w] { return w.package; };
        collaborators.packagesFolder = [&w] { return w.packages(); };
        auto push = std::make_shared<vitrane::app::PushManager>(std::move(collaborators));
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
        push->packageFlipDidFinish(true);
        push->persistDataOnSARVO();
        pumpUntil([&] { return push->pendingPostTokens().empty(); });
    }
}

} // namespace

BENCHMARK(BM_BareDownloads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UpdateCycle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    // Wakes the main loop now and then, so that a wait with a deadline sees it pass.
    g_timeout_add(
        100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_UpdateCycle", "BM_BareDownloads");
    auto arguments = bench::interleavedByDefault(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    const int status = bench::runBenchmarks(count, arguments.data(), reporter);
    fs::remove_all(benchFolder());
    return status;
}
