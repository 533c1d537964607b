// The HTTP client beside libcurl used directly (the library under it, as a program written by hand
// would call it), against one loopback server in the same run: a 200 MB download into a file, and
// 1,000 small requests over kept-alive connections (one after another, and five at a time). Each
// pair runs in turns (interleaved repetitions) and the client's time as a multiple of the bare
// library's is printed after the table.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/PeerRatio.h"
#include "foundation/future/Future.h"
#include "foundation/network/NetworkManager.h"

namespace {

using namespace foundation::network;

constexpr std::size_t downloadSize = 200u * 1024 * 1024;
constexpr int smallRequests = 1000;
constexpr int parallel = 5;

// The server both clients talk to, on 127.0.0.1 at a port the system picks.
class Server {
public:
    Server()
    {
        const std::string chunk(1 << 20, 'v');
        server_.Get("/large", [chunk](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(downloadSize, "application/octet-stream",
                [chunk](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    const std::size_t size = std::min({length, chunk.size(), downloadSize - offset});
                    return sink.write(chunk.data(), size);
                });
        });
        server_.Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(64, 's'), "application/octet-stream");
        });
        server_.set_keep_alive_max_count(100000);
        // Headers and body go out at once, not 40 ms apart behind the peer's delayed ACK.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~Server()
    {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

Server& server()
{
    static Server instance;
    return instance;
}

std::filesystem::path scratch()
{
    static const auto folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("network-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// ---- the bare library: one easy handle a transfer, a multi handle for transfers at once

std::size_t intoFile(char* data, std::size_t size, std::size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// An easy handle set for a GET of `url`, bounded like the client.
CURL* bareRequest(const std::string& url)
{
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    return easy;
}

bool succeeded(CURL* easy, CURLcode code)
{
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return code == CURLE_OK && status == 200;
}

// The connections the handle opened for its last transfer.
long connectsOf(CURL* easy)
{
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    return connects;
}

RequestableType get(const std::string& url, RequestTask task = RequestTask::requestPlain())
{
    return RequestableType("", url, HTTPMethod::GET, std::move(task), URLRequest::CachePolicy::useProtocolCachePolicy,
        std::nullopt, RequestMode::noAuth);
}

// Nothing here takes a minute on loopback; a run that does has failed.
constexpr auto patience = std::chrono::seconds(60);

RequestResult await(const foundation::Future<RequestResult>& future)
{
    return future.wait(platform::DispatchTime::now() + patience)
        .value_or(RequestResult::failure(TolvarNetworkError::responseFailed()));
}

void BM_DownloadClient(benchmark::State& state)
{
    const auto destination = scratch() / "client.bin";
    const auto queue = platform::DispatchQueue::serial("bench.completion");
    for (auto _ : state) {
        auto manager = std::make_shared<NetworkManager>();
        const auto result
            = await(manager->requestAsyncAwait(get(server().url("/large"), RequestTask::download(destination)), queue));
        if (result.isFailure() || std::filesystem::file_size(destination) != downloadSize)
            state.SkipWithError("the download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * downloadSize));
}
BENCHMARK(BM_DownloadClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_DownloadBareLibrary(benchmark::State& state)
{
    const auto destination = scratch() / "bare.bin";
    for (auto _ : state) {
        std::FILE* file = std::fopen(destination.c_str(), "wb");
        CURL* easy = bareRequest(server().url("/large"));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &intoFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
        const bool ok = succeeded(easy, curl_easy_perform(easy));
        curl_easy_cleanup(easy);
        std::fclose(file);
        if (!ok || std::filesystem::file_size(destination) != downloadSize)
            state.SkipWithError("the bare download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * downloadSize));
}
BENCHMARK(BM_DownloadBareLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A request that made a new connection reports its connect phase.
bool connected(const RequestResult& result)
{
    return result.isSuccess() && result.value().metrics() && result.value().metrics()->tcpConnectionTimeInterval;
}

// Sends the request n times, each after the last answer or all at once; counts the answers
// that opened a connection, or -1 when one failed. The caller is woken from the completion
// itself, so the harness adds no hop of its own.
long fetch(NetworkManager& manager, const Requestable& request, int count, bool allAtOnce)
{
    // Shared with the completions, which may outlive a run that gave up waiting.
    struct Tally {
        std::mutex mutex;
        std::condition_variable answered;
        int answers = 0;
        long connections = 0;
        bool failed = false;
    };
    const auto tally = std::make_shared<Tally>();
    const auto queue = platform::DispatchQueue::serial("bench.completion");
    const auto completion = [tally](RequestResult result) {
        std::lock_guard lock(tally->mutex);
        ++tally->answers;
        tally->failed = tally->failed || result.isFailure();
        tally->connections += connected(result);
        tally->answered.notify_one();
    };
    const auto awaitAnswers = [&](int expected) {
        std::unique_lock lock(tally->mutex);
        return tally->answered.wait_for(lock, patience, [&] { return tally->answers >= expected; });
    };
    for (int i = 0; i < count; ++i) {
        manager.request(request, queue, nullptr, completion);
        if (!allAtOnce && !awaitAnswers(i + 1))
            return -1;
    }
    if (!awaitAnswers(count))
        return -1;
    std::lock_guard lock(tally->mutex);
    return tally->failed ? -1 : tally->connections;
}

void keepAliveClient(benchmark::State& state, bool allAtOnce)
{
    const auto request = get(server().url("/small"));
    long connections = 0;
    for (auto _ : state) {
        // A new client each time, as each run of the tool is.
        auto manager = std::make_shared<NetworkManager>();
        const long opened = fetch(*manager, request, smallRequests, allAtOnce);
        if (opened < 0)
            state.SkipWithError("a request failed");
        connections += opened;
    }
    state.counters["connections"] = benchmark::Counter(static_cast<double>(connections) / state.iterations());
    state.SetItemsProcessed(state.iterations() * smallRequests);
}

void BM_KeepAliveClientSequential(benchmark::State& state)
{
    keepAliveClient(state, false);
}
BENCHMARK(BM_KeepAliveClientSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One handle for the n requests, one after another: the library keeps its connection alive.
void BM_KeepAliveBareSequential(benchmark::State& state)
{
    const auto url = server().url("/small");
    long connections = 0;
    for (auto _ : state) {
        CURL* easy = bareRequest(url);
        for (int i = 0; i < smallRequests; ++i) {
            if (!succeeded(easy, curl_easy_perform(easy))) {
                state.SkipWithError("a request failed");
                break;
            }
            connections += connectsOf(easy);
        }
        curl_easy_cleanup(easy);
    }
    state.counters["connections"] = benchmark::Counter(static_cast<double>(connections) / state.iterations());
    state.SetItemsProcessed(state.iterations() * smallRequests);
}
BENCHMARK(BM_KeepAliveBareSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The request queue runs five at a time, like the multi handle below.
void BM_KeepAliveClientParallel(benchmark::State& state)
{
    keepAliveClient(state, true);
}
BENCHMARK(BM_KeepAliveClientParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Five handles in a multi handle, each given the next request when its last one ends; the multi
// handle's connections are kept alive between them.
void BM_KeepAliveBareParallel(benchmark::State& state)
{
    const auto url = server().url("/small");
    long connections = 0;
    for (auto _ : state) {
        CURLM* multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(parallel));
        std::vector<CURL*> handles;
        int started = 0, finished = 0;
        bool failed = false;
        for (; started < parallel; ++started) {
            handles.push_back(bareRequest(url));
            curl_multi_add_handle(multi, handles.back());
        }
        while (finished < smallRequests && !failed) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                CURL* easy = message->easy_handle;
                failed = failed || !succeeded(easy, message->data.result);
                connections += connectsOf(easy);
                ++finished;
                curl_multi_remove_handle(multi, easy);
                if (started < smallRequests) {
                    ++started;
                    curl_multi_add_handle(multi, easy);
                }
            }
            if (finished < smallRequests)
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (CURL* easy : handles) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi);
        if (failed)
            state.SkipWithError("a request failed");
    }
    state.counters["connections"] = benchmark::Counter(static_cast<double>(connections) / state.iterations());
    state.SetItemsProcessed(state.iterations() * smallRequests);
}
BENCHMARK(BM_KeepAliveBareParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_DownloadClient", "BM_DownloadBareLibrary");
    reporter.compare("BM_KeepAliveClientSequential", "BM_KeepAliveBareSequential");
    reporter.compare("BM_KeepAliveClientParallel", "BM_KeepAliveBareParallel");
    auto arguments = bench::interleavedByDefault(argc, argv);
    const int result = bench::runBenchmarks(static_cast<int>(arguments.size()) - 1, arguments.data(), reporter);
    std::error_code ignored;
    std::filesystem::remove_all(scratch(), ignored);
    return result;
}
