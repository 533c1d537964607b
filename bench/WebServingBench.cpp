// Serving a 50 MB video file to a page that seeks through it in 1 MB ranges: each range is
// served (the path confined to the web folder, the file opened and measured, the headers
// written) and its bytes read as the page receives them, into one buffer of one range. The peer
// reads the same ranges with plain positioned reads of an already open file, which is the floor.
// Each reports the process's peak memory above what it held before (peak_MB): near one range,
// never near the file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/PeerRatio.h"
#include "platform/support/FileDescriptor.h"
#include "webbridge/serving/ConcreteWebServingService.h"

namespace {

constexpr std::uint64_t fileSize = 50ull << 20;
constexpr std::uint64_t rangeSize = 1ull << 20;

// The web folder with its video, made once and removed at exit.
class WebFolder {
public:
    WebFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "webserving-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        std::ofstream video(folder_ / "video.mp4", std::ios::binary);
        std::string block(rangeSize, '\0');
        for (std::uint64_t written = 0; written < fileSize; written += rangeSize) {
            std::fill(block.begin(), block.end(), static_cast<char>(written / rangeSize));
            video.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    ~WebFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

const WebFolder& webFolder()
{
    static const WebFolder folder;
    return folder;
}

std::size_t statusKilobytes(std::string_view key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key))
            return std::strtoull(line.c_str() + key.size(), nullptr, 10);
    }
    return 0;
}

// Times the work, after one untimed run that gives its peak memory above the resident size before.
template <typename Work> void measure(benchmark::State& state, Work work)
{
    malloc_trim(0);
    const auto before = statusKilobytes("VmRSS:");
    // Resets the peak to the current size.
    std::ofstream("/proc/self/clear_refs") << "5";
    work(state);
    const auto peak = statusKilobytes("VmHWM:");
    for (auto _ : state)
        work(state);
    state.counters["peak_MB"] = static_cast<double>(peak - std::min(before, peak)) / 1024.0;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileSize));
}

void BM_ServedRanges(benchmark::State& state)
{
    const vitrane::webbridge::ConcreteWebServingService service(webFolder().folder());
    measure(state, [&](benchmark::State& s) {
        std::vector<char> buffer(rangeSize);
        for (std::uint64_t first = 0; first < fileSize; first += rangeSize) {
            platform::web::SchemeRequest request{"SignKit:/video.mp4", "/video.mp4", "GET",
                {{"range", "bytes=" + std::to_string(first) + "-" + std::to_string(first + rangeSize - 1)}}};
            const auto served = service.serve(request);
            if (served.isFailure()) {
                s.SkipWithError("not served");
                return;
            }
            const auto& response = served.value();
            const auto file = platform::FileDescriptor::open(response.file.c_str(), O_RDONLY | O_CLOEXEC);
            std::size_t read = 0;
            file.readAt(response.fileOffset, buffer.data(), static_cast<std::size_t>(*response.fileLength), read);
            benchmark::DoNotOptimize(buffer.data());
        }
    });
}
BENCHMARK(BM_ServedRanges)->Unit(benchmark::kMillisecond);

void BM_PlainRangeReads(benchmark::State& state)
{
    const auto path = webFolder().folder() / "video.mp4";
    measure(state, [&](benchmark::State&) {
        const auto file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> buffer(rangeSize);
        for (std::uint64_t first = 0; first < fileSize; first += rangeSize) {
            std::size_t read = 0;
            file.readAt(first, buffer.data(), buffer.size(), read);
            benchmark::DoNotOptimize(buffer.data());
        }
    });
}
BENCHMARK(BM_PlainRangeReads)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::printf("file: %llu MB in ranges of %llu MB\n", static_cast<unsigned long long>(fileSize >> 20),
        static_cast<unsigned long long>(rangeSize >> 20));
    webFolder();
    bench::PeerRatioReporter reporter;
    reporter.compare("BM_ServedRanges", "BM_PlainRangeReads");
    return bench::runBenchmarks(argc, argv, reporter);
}
