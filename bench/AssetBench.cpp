// The image service fetching the pictures of 500 content entries from a loopback server (each
// checked, written into its cache folder and the package rescanned) beside the HTTP client
// downloading the same 500 addresses directly into files of one folder, through the same client
// with the same number of transfers at a time. That is what a user of the service meets the other
// way: the files on the disk. Prints the service's time as a multiple of the client's (goal: at
// most 1.25, a throughput of at least 0.8), and for reference against the client keeping the
// bytes in memory, which writes nothing, and against the client writing each file into a folder
// of its own, as the service's cache lays them out (the layout's own cost).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/PeerRatio.h"
#include "content/assets/ImageService.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/Package.h"
#include "foundation/network/NetworkManager.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

constexpr int assetCount = 500;

std::string picture()
{
    static const unsigned char png[]
        = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
            0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x64, 0x60, 0xf8, 0x5f, 0x0f, 0x00, 0x02, 0x87, 0x01, 0x80,
            0xeb, 0x47, 0xba, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

class PictureServer {
public:
    PictureServer()
    {
        server_.Get(R"(/img/\d+\.png)",
            [](const httplib::Request&, httplib::Response& response) { response.set_content(picture(), "image/png"); });
        server_.set_keep_alive_max_count(100000);
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~PictureServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string url(int index) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/img/" + std::to_string(index) + ".png";
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

PictureServer& server()
{
    static PictureServer instance;
    return instance;
}

// Where the benchmarks write: one folder for the whole program, removed when it ends. Each
// iteration writes into a fresh folder of its own inside it and nothing is deleted in between:
// ext4 without a journal skips every inode freed in the last minute (five, while its block is
// dirty) when it allocates one, so deleting the last iteration's 500 to 1,000 entries just
// before the timed part would have each new file and folder scan past them, a cost of the
// benchmark's loop that no package meets (its assets folder is filled, not emptied each time).
const std::filesystem::path& benchFolder()
{
    static const auto folder
        = std::filesystem::temp_directory_path() / ("vitrane-asset-bench-" + std::to_string(::getpid()));
    return folder;
}

std::filesystem::path freshFolder(std::string_view name)
{
    static int next = 0;
    auto folder = benchFolder() / (std::string(name) + "-" + std::to_string(++next));
    std::filesystem::create_directories(folder);
    return folder;
}

void runMainLoopUntil(const std::atomic<bool>& done)
{
    while (!done.load())
        g_main_context_iteration(nullptr, TRUE);
}

void BM_ImageServiceFetchAssets(benchmark::State& state)
{
    auto service = std::make_shared<vitrane::core::ImageService>();
    service->setShouldNotifyAfterDownloads(false);
    std::vector<vitrane::core::ContentDataEntry> entries;
    for (int index = 0; index < assetCount; ++index)
        entries.emplace_back(
            "public.image-url", "", "bench.asset" + std::to_string(index) + ".url", server().url(index), "", false);
    for (auto _ : state) {
        state.PauseTiming();
        auto package = vitrane::core::Package::make();
        package->url = freshFolder("package");
        std::filesystem::create_directories(*package->assetsURL());
        state.ResumeTiming();
        std::atomic<bool> done{false};
        service->fetchAssets(entries, package, true, [&] { done = true; });
        runMainLoopUntil(done);
    }
    state.SetItemsProcessed(state.iterations() * assetCount);
}
BENCHMARK(BM_ImageServiceFetchAssets)->Unit(benchmark::kMillisecond)->UseRealTime();

// Asks the client for every asset at once, each into the task `taskFor(index)` gives, and waits
// until the last one has completed. It waits as the service's caller does: blocked in the main
// loop until the last completion, on the client's queue, hands the end to the main queue.
template <typename TaskFor> void downloadEach(foundation::network::NetworkManager& client, TaskFor taskFor)
{
    std::atomic<int> remaining{assetCount};
    std::atomic<bool> done{false};
    for (int index = 0; index < assetCount; ++index)
        client.request(server().url(index), foundation::network::HTTPMethod::GET, std::nullopt, taskFor(index),
            foundation::network::RequestMode::noAuth, foundation::network::Stub::noStub(),
            platform::DispatchQueue::global(), {}, [&](const auto&) {
                if (--remaining == 0)
                    platform::DispatchQueue::main().async([&] { done = true; });
            });
    runMainLoopUntil(done);
}

void BM_NetworkManagerDownloads(benchmark::State& state)
{
    auto client = std::make_shared<foundation::network::NetworkManager>();
    for (auto _ : state)
        downloadEach(*client, [](int) { return foundation::network::RequestTask::requestPlain(); });
    state.SetItemsProcessed(state.iterations() * assetCount);
}
BENCHMARK(BM_NetworkManagerDownloads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goal's peer: the client downloading each address into a file of its own (a temporary file
// renamed into place), as the service places each asset.
void BM_NetworkManagerDownloadsToFiles(benchmark::State& state)
{
    auto client = std::make_shared<foundation::network::NetworkManager>();
    for (auto _ : state) {
        state.PauseTiming();
        const auto folder = freshFolder("files");
        state.ResumeTiming();
        downloadEach(*client,
            [&](int index) { return foundation::network::RequestTask::download(folder / std::to_string(index)); });
    }
    state.SetItemsProcessed(state.iterations() * assetCount);
}
BENCHMARK(BM_NetworkManagerDownloadsToFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// For reference: the same, each file in a folder of its own as the service's cache lays them out
// (assets/scheme/host/path/name), the folder made before its request.
void BM_NetworkManagerDownloadsToFolders(benchmark::State& state)
{
    auto client = std::make_shared<foundation::network::NetworkManager>();
    for (auto _ : state) {
        state.PauseTiming();
        const auto folder = freshFolder("folders");
        state.ResumeTiming();
        downloadEach(*client, [&](int index) {
            const auto own = folder / (std::to_string(index) + ".png");
            std::filesystem::create_directory(own);
            return foundation::network::RequestTask::download(own / "image.jpeg");
        });
    }
    state.SetItemsProcessed(state.iterations() * assetCount);
}
BENCHMARK(BM_NetworkManagerDownloadsToFolders)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ImageServiceFetchAssets", "BM_NetworkManagerDownloadsToFiles");
    reporter.compare("BM_ImageServiceFetchAssets", "BM_NetworkManagerDownloads");
    reporter.compare("BM_ImageServiceFetchAssets", "BM_NetworkManagerDownloadsToFolders");
    auto arguments = bench::interleavedByDefault(argc, argv);
    const int result = bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder(), ignored);
    return result;
}
