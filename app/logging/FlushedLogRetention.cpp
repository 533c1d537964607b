#include "app/logging/FlushedLogRetention.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>

#include "foundation/logging/FileAdditions.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

namespace fs = std::filesystem;

namespace {

struct FlushedFile {
    fs::path path;
    std::chrono::system_clock::time_point written;
    std::uintmax_t size = 0;
};

foundation::logging::FileNamePattern patternFor(const std::string& fileName)
{
    const fs::path name(fileName);
    return {name.stem().string() + "~", name.extension().string()};
}

} // namespace

void FlushedLogRetention::prune(const fs::path& flushedFolder) const
{
    std::vector<foundation::logging::FileNamePattern> patterns;
    for (const auto& name : fileNames)
        patterns.push_back(patternFor(name));

    std::vector<FlushedFile> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(flushedFolder, error)) {
        const auto name = entry.path().filename().string();
        if (std::none_of(patterns.begin(), patterns.end(), [&](const auto& p) { return p.matches(name); }))
            continue;
        std::error_code inspect;
        if (!entry.is_regular_file(inspect))
            continue;
        const auto written = entry.last_write_time(inspect);
        const auto size = entry.file_size(inspect);
        if (inspect)
            continue;
        files.push_back({entry.path(),
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)),
            size});
    }
    std::sort(files.begin(), files.end(),
        [](const auto& a, const auto& b) { return a.written != b.written ? a.written < b.written : a.path < b.path; });

    const auto now = platform::Clock::current().now();
    const auto oldestKept
        = now - std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(maxAge));
    std::uintmax_t total = 0;
    for (const auto& file : files)
        total += file.size;
    for (const auto& file : files) {
        if (file.written >= oldestKept && total <= maxTotalBytes)
            break;
        std::error_code ignored;
        if (fs::remove(file.path, ignored))
            total -= file.size;
    }
}

} // namespace vitrane::app
