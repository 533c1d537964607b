// The builder mailbox with a check of twelve 60 MiB message files: the time from the check to the last
// message announced, and the process's peak memory growth while it runs (counter "peakMiB"; the
// goal is under 200 MiB). The peer reads the same files one at a time into memory and decodes each
// in a plain loop on one thread: the least any reader of the mailbox must hold.
//
//   build/release/bench/mailbox_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PeerRatio.h"
#include "content/builder/BridgeMessageFile.h"
#include "content/builder/SimulatorBridgeInbox.h"
#include "content/mailbox/BridgeMessage.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/support/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using vitrane::core::BridgeMessage;
using vitrane::core::BridgeMessageType;
using vitrane::core::messageFromFileContents;
using vitrane::core::SimulatorBridge;
using vitrane::core::SimulatorBridgeInbox;

constexpr int messageCount = 12;
// A message's content is written in Base64: 45 MiB of it make a 60 MiB file.
constexpr std::size_t messageBytes = 45u << 20;

// One of /proc/self/status's sizes, in bytes.
long long statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.starts_with(prefix))
            return std::stoll(line.substr(prefix.size())) * 1024;
    }
    return 0;
}

// Sets the peak resident size back to the current one (Linux 4.0 and later).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

fs::path benchFolder()
{
    return benchsupport::processFolder("vitrane-mailbox-bench");
}

// The padding every message carries, made once.
const std::string& messageContent()
{
    static const std::string content = [] {
        std::string text = R"({"padding":")";
        text.append(messageBytes, 'x');
        return text + "\"}";
    }();
    return content;
}

// The inbox with the twelve messages, written whole as the builder writes them; each file's size
// is added to `bytes`.
std::vector<fs::path> fillInBox(const fs::path& inBox, std::int64_t& bytes)
{
    std::vector<fs::path> files;
    for (int i = 0; i < messageCount; ++i) {
        const BridgeMessage message(BridgeMessageType::updateViewData, messageContent());
        const auto text = messageFileContents(message);
        bytes += static_cast<std::int64_t>(text.size());
        files.push_back(inBox / (message.messageIdentifier.uuidString() + ".json"));
        if (platform::writeFileAtomically(files.back(), text))
            std::fprintf(stderr, "mailbox_bench: cannot write %s\n", files.back().c_str());
    }
    return files;
}

void report(benchmark::State& state, long long peakGrowth, std::int64_t bytes)
{
    state.counters["peakMiB"] = benchmark::Counter(static_cast<double>(peakGrowth) / (1 << 20));
    state.SetBytesProcessed(bytes);
}

void BM_MailboxCheck(benchmark::State& state)
{
    const auto folder = benchFolder() / "bridge";
    // The watcher's own check waits an hour: the benchmark starts each check itself.
    const auto bridge = SimulatorBridgeInbox::make(folder, SimulatorBridge::HostApp::scovel, 3600);
    std::atomic<int> announced = 0;
    auto observation = platform::NotificationCenter::defaultCenter().observe(
        std::string(SimulatorBridge::messageReceived), {}, std::nullopt,
        [&](const platform::Notification&) { ++announced; });
    long long peakGrowth = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto files = fillInBox(bridge->inBox(), bytes);
        if (std::uintmax_t(fs::file_size(files.front())) > bridge->maximumMessageSize()) {
            state.SkipWithError("a message file is over the mailbox's limit");
            break;
        }
        announced = 0;
        const auto before = statusBytes("VmRSS");
        resetPeak();
        state.ResumeTiming();
        bridge->checkInBox(files);
        benchsupport::pumpUntil([&] { return announced == messageCount; });
        state.PauseTiming();
        peakGrowth = std::max(peakGrowth, statusBytes("VmHWM") - before);
        state.ResumeTiming();
    }
    report(state, peakGrowth, bytes);
}

void BM_ReadEachFileInALoop(benchmark::State& state)
{
    const auto inBox = benchFolder() / "peer";
    fs::create_directories(inBox);
    long long peakGrowth = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto files = fillInBox(inBox, bytes);
        const auto before = statusBytes("VmRSS");
        resetPeak();
        state.ResumeTiming();
        int decoded = 0;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            decoded += messageFromFileContents(bytes).has_value();
            fs::remove(file);
        }
        benchmark::DoNotOptimize(decoded);
        state.PauseTiming();
        peakGrowth = std::max(peakGrowth, statusBytes("VmHWM") - before);
        if (decoded != messageCount)
            state.SkipWithError("the peer could not decode every message");
        state.ResumeTiming();
    }
    report(state, peakGrowth, bytes);
}

BENCHMARK(BM_MailboxCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ReadEachFileInALoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_MailboxCheck", "BM_ReadEachFileInALoop");
    auto arguments = bench::interleavedByDefault(argc, argv);
    int count = static_cast<int>(arguments.size()) - 1;
    const int status = bench::runBenchmarks(count, arguments.data(), reporter);
    fs::remove_all(benchFolder());
    return status;
}
