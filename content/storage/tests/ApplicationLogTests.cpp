#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "content/support/ApplicationLog.h"
#include "content/support/PerformanceMonitor.h"
#include "platform/time/Clock.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;
using foundation::logging::SystemLog;

namespace {

class KeepingSystemLog final : public SystemLog {
public:
    bool isEnabled(const Handle&, Type) override { return true; }
    void write(const Handle& handle, Type, std::string_view text) override
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(handle.category + ": " + std::string(text));
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class ApplicationLogTests : public ::testing::Test {
protected:
    ApplicationLogTests() { previous_ = SystemLog::setCurrent(store_); }
    ~ApplicationLogTests() override { SystemLog::setCurrent(previous_); }

    void writeAs(std::string_view subsystem, std::string_view text)
    {
        store_->write(*store_->handle(subsystem, "Other"), SystemLog::Type::error, text);
    }

    testsupport::TempFolder temp_{"content-log"};
    // Now, to the millisecond, so that the lines are after the machine started.
    platform::ManualClock clock_{std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now())};
    platform::ScopedClock scopedClock_{clock_};
    std::shared_ptr<KeepingSystemLog> next_ = std::make_shared<KeepingSystemLog>();
    std::shared_ptr<ApplicationLog> store_ = std::make_shared<ApplicationLog>(temp_.path() / "Logs", next_);

private:
    std::shared_ptr<SystemLog> previous_;
};

TEST_F(ApplicationLogTests, RecentLinesAreTheApplicationsOwnRecords)
{
    const PerformanceMonitor monitor;
    const auto start = monitor.start("Package write");
    clock_.advance(std::chrono::milliseconds(500));
    monitor.end(start);
    writeAs("com.vastel.ozt.VitraneApp.helper", "a subsystem that only begins with ours");
    writeAs("org.example", "another program");
    monitor.event("Content processed");
    const auto began = clock_.now();
    clock_.setNow(std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000'000)));
    monitor.event("Before the machine started");

    const auto lines = monitor.recentLogLines();
    ASSERT_TRUE(lines.isSuccess());
    const auto date = [](std::chrono::system_clock::time_point at) {
        const auto seconds = std::chrono::floor<std::chrono::seconds>(at);
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(at - seconds).count();
        const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
        std::tm parts{};
        gmtime_r(&time, &parts);
        char text[64];
        std::strftime(text, sizeof text, "%Y-%m-%d~%H_%M_%S", &parts);
        char withMilliseconds[80];
        std::snprintf(withMilliseconds, sizeof withMilliseconds, "[%s.%03d]", text, static_cast<int>(milliseconds));
        return std::string(withMilliseconds);
    };
    const auto started = began - std::chrono::milliseconds(500);
    EXPECT_EQ(lines.value(),
        (std::vector<std::string>{date(started) + " [PerformanceMonitor] Package write | start",
            date(began) + " [PerformanceMonitor] Package write | complete | 0.500000",
            date(began) + " [PerformanceMonitor] Content processed | event"}));
    // The system log hears everything too.
    EXPECT_EQ(next_->lines().size(), 6u);
}

TEST_F(ApplicationLogTests, RecordsReadBackAsWritten)
{
    writeAs("com.vastel.ozt.VitraneApp", "Grüße \"quoted\"\nnext line");
    clock_.advance(std::chrono::nanoseconds(1'234'567));
    writeAs("org.example", "");
    const auto records = ApplicationLog::readRecords(store_->folder());
    ASSERT_TRUE(records.isSuccess());
    ASSERT_EQ(records.value().size(), 2u);
    EXPECT_EQ(records.value()[0].message, "Grüße \"quoted\"\nnext line");
    EXPECT_EQ(records.value()[0].type, "error");
    EXPECT_EQ(records.value()[0].category, "Other");
    EXPECT_EQ(records.value()[1].date, std::chrono::floor<std::chrono::milliseconds>(clock_.now()));
    EXPECT_EQ(records.value()[1].subsystem, "org.example");

    EXPECT_TRUE(ApplicationLog::readRecords(temp_.path() / "missing").value().empty());
    std::ofstream(temp_.path() / "file") << "not a folder";
    EXPECT_TRUE(ApplicationLog::readRecords(temp_.path() / "file").isFailure());
}

} // namespace
