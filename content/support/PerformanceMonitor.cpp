#include "content/support/PerformanceMonitor.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "content/support/ApplicationLog.h"
#include "foundation/logging/DatePatternFormatter.h"
#include "foundation/logging/SystemLog.h"
#include "platform/identity/AppIdentity.h"
#include "platform/time/Clock.h"

namespace vitrane::core {

namespace {

constexpr std::string_view intervalName = "checkpoint";
constexpr std::string_view eventName = "checkpoint event";
constexpr std::string_view alreadyEndedMessage = "[Error] Interval already ended";

std::atomic<std::shared_ptr<PerformanceMonitor>>& sharedMonitor()
{
    static std::atomic<std::shared_ptr<PerformanceMonitor>> slot{std::make_shared<PerformanceMonitor>()};
    return slot;
}

std::uint64_t nextSignpostID()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// "%s | complete | %f": the seconds with six decimals.
std::string completionText(const std::string& name, double seconds)
{
    char number[64];
    std::snprintf(number, sizeof number, "%f", seconds);
    return name + " | complete | " + number;
}

// When the machine started, by the real clocks (whatever clock the program reads).
std::chrono::system_clock::time_point bootTime()
{
    timespec sinceBoot{};
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    return std::chrono::system_clock::now()
        - std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(sinceBoot.tv_sec) + std::chrono::nanoseconds(sinceBoot.tv_nsec));
}

} // namespace

TraceSink::~TraceSink() = default;

bool TraceIntervalState::isEnded() const
{
    return ended_.test(std::memory_order_acquire);
}

bool TraceIntervalState::end()
{
    return !ended_.test_and_set(std::memory_order_acq_rel);
}

PerformanceMonitor::PerformanceMonitor(std::shared_ptr<TraceSink> traceSink)
    : traceSink_(std::move(traceSink))
{
}

std::shared_ptr<PerformanceMonitor> PerformanceMonitor::shared()
{
    return sharedMonitor().load(std::memory_order_acquire);
}

void PerformanceMonitor::setShared(std::shared_ptr<PerformanceMonitor> monitor)
{
    if (!monitor)
        return;
    sharedMonitor().store(std::move(monitor), std::memory_order_release);
}

void PerformanceMonitor::log(const std::string& text) const
{
    using foundation::logging::SystemLog;
    const auto systemLog = SystemLog::current();
    const auto handle = systemLog->handle(platform::AppIdentity::current().bundleIdentifier, category);
    if (handle && systemLog->isEnabled(*handle, SystemLog::Type::info))
        systemLog->write(*handle, SystemLog::Type::info, text);
}

PerformanceCheckpoint PerformanceMonitor::start(std::string name) const
{
    const auto message = name + " | start";
    log(message);
    const auto identifier = nextSignpostID();
    if (traceSink_)
        traceSink_->emit({TraceSink::Kind::intervalBegin, intervalName, identifier, message});
    PerformanceCheckpoint checkpoint;
    checkpoint.name = std::move(name);
    checkpoint.type = PerformanceCheckpointType::start;
    checkpoint.created = platform::Clock::current().now();
    checkpoint.signpostID = identifier;
    checkpoint.signpostIntervalState = std::make_shared<TraceIntervalState>(identifier);
    return checkpoint;
}

void PerformanceMonitor::end(const PerformanceCheckpoint& checkpoint) const
{
    if (!checkpoint.signpostIntervalState)
        return;
    const auto now = platform::Clock::current().now();
    const double duration = std::chrono::duration<double>(now - checkpoint.created).count();
    const auto message = completionText(checkpoint.name, duration);
    log(message);
    // Without a sink nothing traces the interval, so it stays open.
    if (!traceSink_)
        return;
    auto& state = *checkpoint.signpostIntervalState;
    if (state.end())
        traceSink_->emit({TraceSink::Kind::intervalEnd, intervalName, state.identifier(), message});
    else
        traceSink_->emit(
            {TraceSink::Kind::intervalAlreadyEnded, intervalName, state.identifier(), alreadyEndedMessage});
}

void PerformanceMonitor::event(std::string name) const
{
    const auto message = name + " | event";
    log(message);
    if (traceSink_)
        traceSink_->emit({TraceSink::Kind::event, eventName, exclusiveSignpostID, message});
}

foundation::Result<std::vector<std::string>, std::error_code> PerformanceMonitor::recentLogLines() const
{
    using Outcome = foundation::Result<std::vector<std::string>, std::error_code>;
    const auto store = std::dynamic_pointer_cast<ApplicationLog>(foundation::logging::SystemLog::current());
    auto records = ApplicationLog::readRecords(store ? store->folder() : ApplicationLog::defaultFolder());
    if (records.isFailure())
        return Outcome::failure(records.error());
    const auto bundleIdentifier = platform::AppIdentity::current().bundleIdentifier;
    const auto since = bootTime() + std::chrono::seconds(1);
    const auto dates = foundation::logging::DatePatternFormatter::make("yyyy-MM-dd~HH_mm_ss.SSS", "GMT");
    std::vector<std::string> lines;
    for (const auto& record : records.value()) {
        if (record.subsystem != bundleIdentifier || record.date < since)
            continue;
        std::string line = "[";
        dates->append(line, record.date);
        line += "] [" + record.category + "] " + record.message;
        lines.push_back(std::move(line));
    }
    return Outcome::success(std::move(lines));
}

} // namespace vitrane::core
