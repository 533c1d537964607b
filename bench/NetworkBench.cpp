// The HTTP client beside the curl command-line tool, against one loopback server in the same
// run: a 200 MB download, and 1,000 small requests over kept-alive connections (one after
// another, and five at a time).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/future/Future.h"
#include "foundation/network/NetworkManager.h"

extern char** environ;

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

// Runs the curl tool with the arguments; its standard output, or absent when it failed.
std::optional<std::string> runCurl(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Bounded like the client: a run that takes a minute has failed.
    std::vector<char*> argv{const_cast<char*>("curl"), const_cast<char*>("--max-time"), const_cast<char*>("60")};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// The connections the tool opened, from one "%{num_connects}" line per transfer.
long connectionsIn(const std::string& output)
{
    long total = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        total += std::strtol(output.c_str() + start, nullptr, 10);
    return total;
}

// A config file naming the small URL n times, its answers thrown away.
std::string smallRequestsConfig()
{
    const auto path = scratch() / "small.curlrc";
    std::ofstream config(path);
    for (int i = 0; i < smallRequests; ++i)
        config << "url = \"" << server().url("/small") << "\"\noutput = \"/dev/null\"\n";
    return path.string();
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
BENCHMARK(BM_DownloadClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_DownloadCurlTool(benchmark::State& state)
{
    const auto destination = (scratch() / "tool.bin").string();
    for (auto _ : state) {
        if (!runCurl({"-s", "-o", destination, server().url("/large")})
            || std::filesystem::file_size(destination) != downloadSize)
            state.SkipWithError("the curl tool failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * downloadSize));
}
BENCHMARK(BM_DownloadCurlTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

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
BENCHMARK(BM_KeepAliveClientSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The tool fetching the small URL n times in one run, with extra arguments.
void keepAliveTool(benchmark::State& state, std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), {"-s", "-w", "%{num_connects}\\n", "-K", smallRequestsConfig()});
    long connections = 0;
    for (auto _ : state) {
        const auto output = runCurl(arguments);
        if (!output)
            state.SkipWithError("the curl tool failed");
        connections += output ? connectionsIn(*output) : 0;
    }
    state.counters["connections"] = benchmark::Counter(static_cast<double>(connections) / state.iterations());
    state.SetItemsProcessed(state.iterations() * smallRequests);
}

void BM_KeepAliveCurlToolSequential(benchmark::State& state)
{
    keepAliveTool(state, {});
}
BENCHMARK(BM_KeepAliveCurlToolSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The request queue runs five at a time, like the tool's parallel mode below.
void BM_KeepAliveClientParallel(benchmark::State& state)
{
    keepAliveClient(state, true);
}
BENCHMARK(BM_KeepAliveClientParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_KeepAliveCurlToolParallel(benchmark::State& state)
{
    keepAliveTool(state, {"--parallel", "--parallel-max", std::to_string(parallel)});
}
BENCHMARK(BM_KeepAliveCurlToolParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Prints the client's throughput as a multiple of the tool's after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        ratio("BM_DownloadClient", "BM_DownloadCurlTool");
        ratio("BM_KeepAliveClientSequential", "BM_KeepAliveCurlToolSequential");
        ratio("BM_KeepAliveClientParallel", "BM_KeepAliveCurlToolParallel");
    }

private:
    void ratio(const std::string& client, const std::string& tool)
    {
        const auto c = times_.find(client), t = times_.find(tool);
        if (c != times_.end() && t != times_.end() && c->second > 0)
            std::printf("throughput %s / %s = %.2f\n", client.c_str(), tool.c_str(), t->second / c->second);
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(scratch(), ignored);
}
