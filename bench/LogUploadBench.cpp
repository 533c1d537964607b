// Log archive upload: 100 MB of flushed log text (a hundred 1 MiB files, as the appender rotates
// them) zipped and uploaded as one multipart archive to a loopback server, beside its peer: zlib's
// deflate of the same bytes into a file and one plain POST of it. The peak resident memory each
// benchmark adds is reported: zipping streams through a fixed buffer and the upload streams the
// file, so it must stay below twice the archive. The server runs in a child process, so its own
// copies of the received body are not counted against the client.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <httplib.h>
#include <zlib.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logging/LogUploader.h"
#include "app/server/FileUploadRequestHandler.h"
#include "app/session/Session.h"
#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "foundation/network/NetworkManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"

#include "PeerRatio.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t fileSize = 1024 * 1024;
constexpr int fileCount = 100;

// A child process that takes every POST and answers 200; GET "/received" answers the size of
// the last body taken, and DELETE "/received" forgets it. Started before the benchmark library
// or GLib makes any thread.
class UploadServer {
public:
    void start()
    {
        int ports[2];
        if (::pipe(ports) != 0)
            std::abort();
        child_ = ::fork();
        if (child_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(ports[0]);
            serve(ports[1]);
            ::_exit(0);
        }
        ::close(ports[1]);
        if (::read(ports[0], &port_, sizeof(port_)) != static_cast<ssize_t>(sizeof(port_)))
            std::abort();
        ::close(ports[0]);
    }
    void stop()
    {
        if (child_ <= 0)
            return;
        ::kill(child_, SIGTERM);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::size_t received() const
    {
        httplib::Client client("127.0.0.1", port_);
        const auto answer = client.Get("/received");
        return answer && answer->status == 200 ? std::stoull(answer->body) : 0;
    }
    void reset() const
    {
        httplib::Client client("127.0.0.1", port_);
        client.Delete("/received");
    }

private:
    static void serve(int portPipe)
    {
        httplib::Server server;
        std::atomic<std::size_t> received{0};
        server.Post(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
            std::size_t size = request.body.size();
            for (const auto& [name, file] : request.files)
                size += file.content.size();
            received = size;
            response.status = 200;
        });
        server.Get("/received", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::to_string(received.load()), "text/plain");
        });
        server.Delete("/received", [&](const httplib::Request&, httplib::Response&) { received = 0; });
        const int port = server.bind_to_any_port("127.0.0.1");
        if (::write(portPipe, &port, sizeof(port)) != static_cast<ssize_t>(sizeof(port)))
            return;
        ::close(portPipe);
        server.listen_after_bind();
    }

    pid_t child_ = -1;
    int port_ = 0;
};

UploadServer& server()
{
    static UploadServer instance;
    return instance;
}

class LoopbackAdapter final : public vitrane::core::EndpointAdapting {
public:
    std::string baseURL() const override { return server().baseURL(); }
    vitrane::core::Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }
};

fs::path benchFolder()
{
    static const auto folder = [] {
        auto path = fs::temp_directory_path() / ("log-upload-bench-" + std::to_string(::getpid()));
        fs::create_directories(path / "flushed");
        return path;
    }();
    return folder;
}

// Log lines of analytics records, varied enough that they do not compress to nothing.
std::vector<fs::path> writeFlushedFiles()
{
    std::vector<fs::path> files;
    std::string text;
    text.reserve(fileSize + 512);
    for (int i = 0; i < fileCount; ++i) {
        text.clear();
        for (std::size_t line = 0; text.size() < fileSize; ++line) {
            text += R"({"sessionID":"6F1C2B9A-)" + std::to_string(i * 100000 + line)
                + R"(","eventType":"touchend","eventName":"button-tap","pageName":"Page )" + std::to_string(line % 97)
                + R"(","timestamp":)" + std::to_string(1700000000 + line * 3) + "}\n";
        }
        text.resize(fileSize);
        char name[64];
        std::snprintf(name, sizeof(name), "Analytics~2026-12-01~08_%02d_%02d.000.log", i / 60, i % 60);
        files.push_back(benchFolder() / "flushed" / name);
        std::ofstream(files.back(), std::ios::binary) << text;
    }
    return files;
}

// This process's resident and peak resident size from /proc/self/status, in KiB.
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// Starts a fresh peak: the kernel sets the peak resident size back to the current one.
long resetPeakResidentKiB()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKiB("VmRSS");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM");
}

void pumpUntil(const std::function<bool()>& done)
{
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}

// A registered device's session and the program's upload handler towards the loopback server.
struct Device {
    Device()
    {
        auto defaults = std::make_shared<platform::UserDefaults>("standard", benchFolder() / "defaults");
        defaults->set("deviceIDKey", std::string("7001"));
        vitrane::app::Session::Collaborators collaborators;
        collaborators.packagesFolder = [] { return benchFolder() / "packages"; };
        collaborators.legacySecretStore = platform::SecretStore::makeFileStore(benchFolder() / "secrets");
        session = std::make_shared<vitrane::app::Session>(nullptr, defaults, nullptr, std::move(collaborators));
        pumpUntil([&] { return session->hasFinishedStartUp(); });
        session->setDeviceSharedSecretKey(std::string("secret"));
        vitrane::app::DeviceFacts facts;
        facts.serialNumber = []() -> std::optional<std::string> { return "C02SERIAL"; };
        manager = vitrane::core::NetworkRequestManager::make(std::make_shared<LoopbackAdapter>(), 120);
        vitrane::app::LogUploader::setRequestHandler(std::make_shared<vitrane::app::FileUploadRequestHandler>(
            vitrane::app::FileUploadRequestHandler::Collaborators{manager, session, facts}));
        platform::UserDefaults::setStorageFolder(benchFolder() / "standard");
    }
    std::shared_ptr<vitrane::app::Session> session;
    std::shared_ptr<vitrane::core::NetworkRequestManager> manager;
};

void report(benchmark::State& state, long before, std::uintmax_t archiveBytes)
{
    state.counters["peakGrowthMiB"] = static_cast<double>(peakResidentKiB() - before) / 1024.0;
    state.counters["archiveMiB"] = static_cast<double>(archiveBytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fileCount * fileSize);
}

// Made in main() and gone before the program ends, while the queues it uses are still there.
std::unique_ptr<Device> device;

void BM_ArchiveAndUpload(benchmark::State& state)
{
    if (!device)
        device = std::make_unique<Device>();
    std::uintmax_t archiveBytes = 0;
    const long before = resetPeakResidentKiB();
    for (auto _ : state) {
        state.PauseTiming();
        const auto files = writeFlushedFiles();
        const auto archive = fs::path(files.front().string() + ".zip");
        server().reset();
        state.ResumeTiming();
        vitrane::app::archiveFlushedFiles(files, vitrane::app::LogUploadType::analytics);
        pumpUntil([&] { return !fs::exists(archive) && server().received() > 0; });
        state.PauseTiming();
        archiveBytes = server().received();
        if (archiveBytes < 1024)
            state.SkipWithError("nothing was uploaded");
        state.ResumeTiming();
    }
    report(state, before, archiveBytes);
}

// The files' bytes, one after the other, as one zlib stream in a file.
void deflateFiles(const std::vector<fs::path>& files, const fs::path& compressed)
{
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    std::vector<char> in(256 * 1024);
    std::vector<unsigned char> out(256 * 1024);
    std::ofstream output(compressed, std::ios::binary);
    const auto pump = [&](int flush) {
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            output.write(
                reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    for (const auto& file : files) {
        std::ifstream input(file, std::ios::binary);
        while (input.read(in.data(), static_cast<std::streamsize>(in.size())) || input.gcount() > 0) {
            stream.next_in = reinterpret_cast<unsigned char*>(in.data());
            stream.avail_in = static_cast<uInt>(input.gcount());
            pump(Z_NO_FLUSH);
        }
    }
    stream.avail_in = 0;
    pump(Z_FINISH);
    deflateEnd(&stream);
}

// zlib's deflate of the same files into one file, sent as one plain POST.
void BM_DeflateAndPost(benchmark::State& state)
{
    auto manager = std::make_shared<foundation::network::NetworkManager>();
    std::uintmax_t archiveBytes = 0;
    const long before = resetPeakResidentKiB();
    for (auto _ : state) {
        state.PauseTiming();
        const auto files = writeFlushedFiles();
        const auto compressed = benchFolder() / "peer.deflate";
        state.ResumeTiming();
        deflateFiles(files, compressed);
        std::atomic<bool> done = false;
        manager->request(server().baseURL() + "/peer", foundation::network::HTTPMethod::POST, std::nullopt,
            foundation::network::RequestTask::uploadFile(compressed), foundation::network::RequestMode::noAuth,
            foundation::network::Stub{}, platform::DispatchQueue::main(), {},
            [&](foundation::network::RequestResult) { done = true; });
        pumpUntil([&] { return done.load(); });
        state.PauseTiming();
        archiveBytes = fs::file_size(compressed);
        for (const auto& file : files)
            fs::remove(file);
        fs::remove(compressed);
        state.ResumeTiming();
    }
    report(state, before, archiveBytes);
}

BENCHMARK(BM_DeflateAndPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ArchiveAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    server().start();
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ArchiveAndUpload", "BM_DeflateAndPost");
    // Repetitions of each benchmark and its peer interleave, so both see the same load.
    auto arguments = bench::interleavedByDefault(argc, argv);
    const int status = bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
    device.reset();
    server().stop();
    fs::remove_all(benchFolder());
    return status;
}
