#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/support/PerformanceMonitor.h"
#include "foundation/logging/SystemLog.h"
#include "platform/time/Clock.h"

using namespace vitrane::core;
using foundation::logging::SystemLog;

namespace {

// The system log of the test: keeps what is written, by subsystem and category.
class RecordingSystemLog final : public SystemLog {
public:
    struct Line {
        std::string subsystem;
        std::string category;
        Type type;
        std::string text;
    };
    bool isEnabled(const Handle&, Type) override { return true; }
    void write(const Handle& handle, Type type, std::string_view text) override
    {
        std::lock_guard lock(mutex_);
        lines_.push_back({handle.subsystem, handle.category, type, std::string(text)});
    }
    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

class RecordingTraceSink final : public TraceSink {
public:
    struct Record {
        Kind kind;
        std::string name;
        std::uint64_t identifier;
        std::string message;
    };
    void emit(const Signpost& signpost) override
    {
        std::lock_guard lock(mutex_);
        records_.push_back(
            {signpost.kind, std::string(signpost.name), signpost.identifier, std::string(signpost.message)});
    }
    std::vector<Record> records() const
    {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

class PerformanceMonitorTests : public ::testing::Test {
protected:
    PerformanceMonitorTests() { previous_ = SystemLog::setCurrent(log_); }
    ~PerformanceMonitorTests() override { SystemLog::setCurrent(previous_); }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto& line : log_->lines())
            result.push_back(line.text);
        return result;
    }

    platform::ManualClock clock_;
    platform::ScopedClock scopedClock_{clock_};
    std::shared_ptr<RecordingSystemLog> log_ = std::make_shared<RecordingSystemLog>();
    std::shared_ptr<RecordingTraceSink> sink_ = std::make_shared<RecordingTraceSink>();
    PerformanceMonitor monitor_{sink_};

private:
    std::shared_ptr<SystemLog> previous_;
};

TEST_F(PerformanceMonitorTests, AStartEndedLaterLogsItsDuration)
{
    const auto start = monitor_.start("Package write");
    EXPECT_EQ(start.type, PerformanceCheckpointType::start);
    EXPECT_EQ(start.duration, 0);
    EXPECT_EQ(start.created, clock_.now());
    ASSERT_TRUE(start.signpostIntervalState);
    clock_.advance(std::chrono::milliseconds(2500));
    monitor_.end(start);

    EXPECT_EQ(texts(), (std::vector<std::string>{"Package write | start", "Package write | complete | 2.500000"}));
    for (const auto& line : log_->lines()) {
        EXPECT_EQ(line.subsystem, "com.vastel.ozt.VitraneApp");
        EXPECT_EQ(line.category, "PerformanceMonitor");
        EXPECT_EQ(line.type, SystemLog::Type::info);
    }
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, TraceSink::Kind::intervalBegin);
    EXPECT_EQ(records[0].name, "checkpoint");
    EXPECT_EQ(records[0].message, "Package write | start");
    EXPECT_EQ(records[1].kind, TraceSink::Kind::intervalEnd);
    EXPECT_EQ(records[1].message, "Package write | complete | 2.500000");
    EXPECT_EQ(records[0].identifier, start.signpostID);
    EXPECT_EQ(records[1].identifier, start.signpostID);
    EXPECT_NE(monitor_.start("other").signpostID, start.signpostID);
}

TEST_F(PerformanceMonitorTests, EndingAnEventOrAnEndCheckpointDoesNothing)
{
    monitor_.event("Content processed");
    EXPECT_EQ(texts(), std::vector<std::string>{"Content processed | event"});
    ASSERT_EQ(sink_->records().size(), 1u);
    EXPECT_EQ(sink_->records()[0].name, "checkpoint event");
    EXPECT_EQ(sink_->records()[0].identifier, PerformanceMonitor::exclusiveSignpostID);

    PerformanceCheckpoint event{"Content processed", PerformanceCheckpointType::event, clock_.now(), 0,
        PerformanceMonitor::exclusiveSignpostID, nullptr};
    PerformanceCheckpoint ended{"Package write", PerformanceCheckpointType::end, clock_.now(), 1.5, 7, nullptr};
    for (const auto& checkpoint : {event, ended})
        monitor_.end(checkpoint);
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_EQ(sink_->records().size(), 1u);
}

TEST_F(PerformanceMonitorTests, EndingTwoCopiesLogsTwiceAndTracesOneDoubleEnd)
{
    const auto start = monitor_.start("Init package from /p");
    const auto copy = start;
    clock_.advance(std::chrono::seconds(1));
    monitor_.end(start);
    clock_.advance(std::chrono::seconds(1));
    monitor_.end(copy);
    EXPECT_EQ(texts(),
        (std::vector<std::string>{"Init package from /p | start", "Init package from /p | complete | 1.000000",
            "Init package from /p | complete | 2.000000"}));
    const auto records = sink_->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].kind, TraceSink::Kind::intervalEnd);
    EXPECT_EQ(records[2].kind, TraceSink::Kind::intervalAlreadyEnded);
    EXPECT_EQ(records[2].message, "[Error] Interval already ended");
    EXPECT_TRUE(copy.signpostIntervalState->isEnded());
}

TEST_F(PerformanceMonitorTests, WithoutATraceSinkTheLinesAreLoggedAndTheIntervalStaysOpen)
{
    const PerformanceMonitor plain;
    const auto start = plain.start("Package:readLocalSettings");
    ASSERT_TRUE(start.signpostIntervalState);
    plain.end(start);
    plain.end(start);
    EXPECT_EQ(texts().size(), 3u);
    EXPECT_FALSE(start.signpostIntervalState->isEnded());
}

TEST_F(PerformanceMonitorTests, TheSharedMonitorIsReplacedWholeWhileOthersUseIt)
{
    const auto first = PerformanceMonitor::shared();
    ASSERT_TRUE(first);
    EXPECT_EQ(PerformanceMonitor::shared(), first);
    PerformanceMonitor::setShared(nullptr);
    EXPECT_EQ(PerformanceMonitor::shared(), first);

    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    for (int i = 0; i < 4; ++i) {
        users.emplace_back([&] {
            while (!stop.load()) {
                const auto monitor = PerformanceMonitor::shared();
                monitor->end(monitor->start("request"));
            }
        });
    }
    for (int i = 0; i < 200; ++i)
        PerformanceMonitor::setShared(std::make_shared<PerformanceMonitor>(sink_));
    const auto last = std::make_shared<PerformanceMonitor>();
    PerformanceMonitor::setShared(last);
    stop = true;
    for (auto& user : users)
        user.join();
    EXPECT_EQ(PerformanceMonitor::shared(), last);
}

} // namespace
