// Content delivery downloads: eight 64 MB files from one loopback server, each downloaded into
// its file and verified against its MD5 digest, beside the HTTP client's bare download of the
// same files, run in turns with it (repetitions interleaved), and the download's real time as a
// multiple of the bare one's. The peak resident memory each run adds is reported: streaming to
// disk and reading back through a fixed buffer, it must not grow with the size of the files.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/server/VastelCDNManager.h"
#include "app/support/FileDigest.h"
#include "bench/PeerRatio.h"
#include "platform/progress/Progress.h"

namespace {

constexpr std::size_t fileSize = 64u * 1024 * 1024;
constexpr int fileCount = 8;

// Serves /file/<n>: the same 64 MB of bytes, written out in 1 MB pieces.
class CdnServer {
public:
    CdnServer()
        : chunk_(makeChunk())
    {
        server_.Get(R"(/file/\d+)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(fileSize, "application/octet-stream",
                [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    const std::size_t size
                        = std::min({length, chunk_.size() - offset % chunk_.size(), fileSize - offset});
                    return sink.write(chunk_.data() + offset % chunk_.size(), size);
                });
        });
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~CdnServer()
    {
        server_.stop();
        thread_.join();
    }

    std::string url(int index) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/file/" + std::to_string(index);
    }
    // The digest of every file served.
    const std::string& digest(const std::filesystem::path& folder)
    {
        if (digest_.empty()) {
            const auto file = folder / "reference";
            std::ofstream out(file, std::ios::binary);
            for (std::size_t written = 0; written < fileSize; written += chunk_.size())
                out.write(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
            out.close();
            digest_ = vitrane::app::md5HexDigest(file).value_or("");
            std::filesystem::remove(file);
        }
        return digest_;
    }

private:
    static std::string makeChunk()
    {
        std::string chunk(1 << 20, '\0');
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>((i * 131) ^ (i >> 9));
        return chunk;
    }

    const std::string chunk_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::string digest_;
};

CdnServer& server()
{
    static CdnServer instance;
    return instance;
}

std::filesystem::path benchFolder()
{
    static const auto folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("cdn-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

long statusKiB(std::string_view key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key))
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    }
    return 0;
}

// The resident size now, the peak made equal to it: runs in turns each see their own peak.
long residentKiBWithPeakReset()
{
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKiB("VmRSS:");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

// Runs the main loop (where the downloads complete) until the count is reached.
void pumpUntil(const std::atomic<int>& done, int count)
{
    while (done.load() < count)
        g_main_context_iteration(nullptr, TRUE);
}

void reportMemory(benchmark::State& state, long before)
{
    state.counters["peakGrowthMiB"] = static_cast<double>(peakResidentKiB() - before) / 1024.0;
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * fileCount * static_cast<std::int64_t>(fileSize));
}

void BM_DownloadAndVerify(benchmark::State& state)
{
    const auto folder = benchFolder();
    const auto expected = server().digest(folder);
    const long before = residentKiBWithPeakReset();
    for (auto _ : state) {
        auto manager = std::make_shared<vitrane::app::VastelCDNManager>();
        auto total = platform::Progress::make(2 * fileCount);
        std::atomic<int> done = 0;
        std::atomic<int> verified = 0;
        for (int i = 0; i < fileCount; ++i) {
            const auto file = folder / ("file" + std::to_string(i));
            manager->download(server().url(i), file, total, [&, file](foundation::TaskOutcome outcome) {
                if (outcome.isSuccess()) {
                    vitrane::app::VastelCDNManager::verifyTask(file, expected, total,
                        [&](foundation::TaskOutcome check) { verified += check.isSuccess() ? 1 : 0; });
                }
                ++done;
            });
        }
        pumpUntil(done, fileCount);
        if (verified != fileCount || total->fractionCompleted() != 1.0)
            state.SkipWithError("a file failed");
    }
    reportMemory(state, before);
}

void BM_BareDownload(benchmark::State& state)
{
    using namespace foundation::network;
    const auto folder = benchFolder();
    const long before = residentKiBWithPeakReset();
    for (auto _ : state) {
        auto manager = std::make_shared<NetworkManager>();
        std::atomic<int> done = 0;
        for (int i = 0; i < fileCount; ++i) {
            manager->request(server().url(i), HTTPMethod::GET, std::nullopt,
                RequestTask::download(folder / ("bare" + std::to_string(i))), RequestMode::noAuth, Stub{},
                platform::DispatchQueue::main(), {}, [&](RequestResult) { ++done; });
        }
        pumpUntil(done, fileCount);
    }
    reportMemory(state, before);
}

BENCHMARK(BM_BareDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DownloadAndVerify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_DownloadAndVerify", "BM_BareDownload");
    auto arguments = bench::interleavedByDefault(argc, argv);
    const int result = bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
    std::filesystem::remove_all(benchFolder());
    return result;
}
