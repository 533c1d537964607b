// Package installation: a generated package archive of about 200 MB (a package written by the
// package writer with one large file beside it, stored uncompressed) served by a loopback server,
// downloaded, verified and installed into staging by the registration manager, beside a bare
// download of the same bytes, checked against the same MD5 digest and extracted. The peak resident
// memory each adds is reported: archives are streamed to disk and unpacked entry by entry, so it
// must not grow with the archive. The two run in turns (interleaved repetitions) and the ratio is
// printed after the table.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <httplib.h>
#include <zip.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/folders/ArchiveExtraction.h"
#include "app/registration/RegistrationManager.h"
#include "app/session/Session.h"
#include "app/support/FileDigest.h"
#include "bench/BenchSupport.h"
#include "bench/PeerRatio.h"
#include "content/archive/PackageArchiveReader.h"
#include "content/package/Package.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t payloadSize = 200u * 1024 * 1024;

fs::path installFolder()
{
    static const auto folder = benchsupport::processFolder("package-install-bench");
    return folder;
}

using benchsupport::pumpUntil;

// The resident size now, and its peak since the last reset (the kernel's "VmHWM"), in KiB.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// The repetitions take turns: each measures from the resident size at its start, with the peak
// set back to it (writing 5 to clear_refs), so the other side's peak does not hide its own.
long resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKiB("VmRSS:");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

using benchsupport::zipFolder;

// The archive N.zip: a written package folder N with "payload.bin" beside its files.
const fs::path& archive()
{
    static const fs::path path = [] {
        const auto source = installFolder() / "source" / "N";
        auto package = vitrane::core::Package::make();
        package->url = source;
        auto written = package->write(false, false);
        pumpUntil([&] { return written.isCompleted(); });
        {
            std::ofstream payload(source / "payload.bin", std::ios::binary);
            std::string chunk(1 << 20, '\0');
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = static_cast<char>((i * 131) ^ (i >> 9));
            for (std::size_t done = 0; done < payloadSize; done += chunk.size())
                payload.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        const auto file = installFolder() / "served" / "N.zip";
        zipFolder(source, "N", file);
        fs::remove_all(installFolder() / "source");
        return file;
    }();
    return path;
}

// Serves the archive at /N.zip, read from disk in pieces.
class ArchiveServer {
public:
    ArchiveServer()
    {
        server_.Get("/N.zip", [](const httplib::Request&, httplib::Response& response) {
            auto in = std::make_shared<std::ifstream>(archive(), std::ios::binary);
            response.set_content_provider(static_cast<std::size_t>(fs::file_size(archive())), "application/zip",
                [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    std::string buffer(std::min<std::size_t>(length, 1 << 20), '\0');
                    in->seekg(static_cast<std::streamoff>(offset));
                    in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                    return in->gcount() > 0 && sink.write(buffer.data(), static_cast<std::size_t>(in->gcount()));
                });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~ArchiveServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/N.zip"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

ArchiveServer& server()
{
    static ArchiveServer instance;
    return instance;
}

void report(benchmark::State& state, long before)
{
    state.counters["peakGrowthMiB"] = static_cast<double>(peakResidentKiB() - before) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(archive())));
}

void BM_BareDownloadAndExtraction(benchmark::State& state)
{
    using namespace foundation::network;
    const auto digest = vitrane::app::md5HexDigest(archive()).value();
    const auto folder = installFolder() / "bare";
    const long before = resetPeak();
    for (auto _ : state) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto manager = std::make_shared<NetworkManager>();
        bool done = false;
        manager->request(server().url(), HTTPMethod::GET, std::nullopt, RequestTask::download(folder / "N.zip"),
            RequestMode::noAuth, Stub{}, platform::DispatchQueue::main(), {}, [&](RequestResult) { done = true; });
        pumpUntil([&] { return done; });
        // Checked against its digest as the registration manager checks it.
        if (vitrane::app::md5HexDigest(folder / "N.zip") != digest)
            state.SkipWithError("the download does not match its digest");
        if (vitrane::app::extractArchive(folder / "N.zip", folder / "staging"))
            state.SkipWithError("the archive did not unpack");
    }
    report(state, before);
}

void BM_DownloadVerifyAndInstall(benchmark::State& state)
{
    const auto digest = vitrane::app::md5HexDigest(archive()).value();
    const auto root = installFolder() / "app";
    fs::create_directories(root / "packages");
    std::ofstream(root / "packages" / "Configuration.plist") << "plist";
    auto defaults = std::make_shared<platform::UserDefaults>("standard", root / "defaults");
    vitrane::app::Session::Collaborators sessionCollaborators;
    sessionCollaborators.packagesFolder = [root] { return root / "packages"; };
    sessionCollaborators.legacySecretStore = platform::SecretStore::makeFileStore(root / "secrets");
    auto session = std::make_shared<vitrane::app::Session>(nullptr, defaults, nullptr, sessionCollaborators);
    pumpUntil([&] { return session->hasFinishedStartUp(); });
    vitrane::core::Store store = vitrane::core::Store::empty();
    store.storeNumber = "R1";
    session->selectedStore = store;

    vitrane::app::RegistrationManager::Collaborators collaborators;
    collaborators.session = session;
    collaborators.packageArchiveReader = std::make_shared<vitrane::core::PackageArchiveReader>();
    collaborators.folder = [root](vitrane::app::AppFolder kind) { return root / vitrane::app::subPath(kind); };
    collaborators.downloadFolder = root / "caches";
    auto manager = std::make_shared<vitrane::app::RegistrationManager>(std::move(collaborators));

    const long before = resetPeak();
    for (auto _ : state) {
        std::optional<foundation::TaskOutcome> outcome;
        manager->downloadPackage(server().url(), digest, [&](foundation::TaskOutcome downloaded) {
            if (downloaded.isFailure())
                return outcome.emplace(std::move(downloaded)), void();
            manager->installPackage([&](foundation::TaskOutcome installed) { outcome.emplace(std::move(installed)); });
        });
        pumpUntil([&] { return outcome.has_value(); });
        if (outcome->isFailure())
            state.SkipWithError(outcome->error()->description().c_str());
    }
    report(state, before);
}

BENCHMARK(BM_BareDownloadAndExtraction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DownloadVerifyAndInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_DownloadVerifyAndInstall", "BM_BareDownloadAndExtraction");
    // One download a repetition, the repetitions of the two in turns.
    auto arguments = bench::interleavedByDefault(argc, argv);
    const int result = bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
    fs::remove_all(installFolder());
    return result;
}
