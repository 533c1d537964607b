// What is kept of the flushed console and event logs.
#include <gtest/gtest.h>

#include <fstream>

#include "app/logging/FlushedLogRetention.h"
#include "platform/time/Clock.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct FlushedFileRow {
    const char* name;
    std::size_t bytes;
    std::chrono::hours age;
    bool kept;
};

} // namespace

TEST(FlushedLogRetentionTest, OldFilesGoAndTheOldestGoFirstAboveTheSizeCap)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    testsupport::TempFolder temp("flushed-retention");
    const vitrane::app::FlushedLogRetention retention{.maxAge = 14 * 24 * 3600.0, .maxTotalBytes = 1000};
    const std::vector<FlushedFileRow> rows{
        // Past the age limit.
        {"Console~2026-11-01~00_00_00.000.log", 10, 15 * 24h, false},
        {"Events~2026-11-02~00_00_00.000.log", 10, 14 * 24h + 1h, false},
        // Together 1200 bytes: the oldest goes until they fit.
        {"Console~2026-11-20~00_00_00.000.log", 400, 72h, false},
        {"Events~2026-11-21~00_00_00.000.log", 400, 48h, true},
        {"Console~2026-11-22~00_00_00.000.log", 400, 24h, true},
        // Archives and other logs' flushed files are never touched.
        {"Analytics~2026-10-01~00_00_00.000.log", 5000, 30 * 24h, true},
        {"Analytics~2026-10-01~00_00_00.000.log.zip", 5000, 30 * 24h, true},
        {"SystemError~2026-10-01~00_00_00.000.log", 5000, 30 * 24h, true},
    };
    for (const auto& row : rows) {
        const auto file = temp.path() / row.name;
        std::ofstream(file, std::ios::binary) << std::string(row.bytes, 'x');
        const auto written = clock.now() - row.age;
        fs::last_write_time(file,
            std::chrono::time_point_cast<fs::file_time_type::duration>(std::chrono::file_clock::from_sys(written)));
    }
    retention.prune(temp.path());
    for (const auto& row : rows)
        EXPECT_EQ(fs::exists(temp.path() / row.name), row.kept) << row.name;

    // Within both limits nothing goes.
    retention.prune(temp.path());
    EXPECT_TRUE(fs::exists(temp.path() / "Events~2026-11-21~00_00_00.000.log"));
}
