#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/core/Result.h"

namespace vitrane::core {

enum class PerformanceCheckpointType { start, end, event };

// Where the monitor's intervals and events go for profiling tools. None by default; a sink is
// called from any thread.
class TraceSink {
public:
    enum class Kind {
        intervalBegin, // "checkpoint", "<name> | start"
        intervalEnd, // "checkpoint", "<name> | complete | <seconds>"
        intervalAlreadyEnded, // a second end of one interval: "[Error] Interval already ended"
        event, // "checkpoint event", "<name> | event"
    };
    struct Signpost {
        Kind kind;
        std::string_view name;
        std::uint64_t identifier;
        std::string_view message;
    };

    virtual ~TraceSink();
    virtual void emit(const Signpost& signpost) = 0;
};

// The open interval of a start checkpoint, shared by every copy of it: the first end ends it.
class TraceIntervalState {
public:
    explicit TraceIntervalState(std::uint64_t identifier)
        : identifier_(identifier)
    {
    }
    std::uint64_t identifier() const { return identifier_; }
    bool isEnded() const;

private:
    friend class PerformanceMonitor;
    // True for the call that ended it.
    bool end();

    std::uint64_t identifier_;
    std::atomic_flag ended_;
};

// One timing record. Copies share the interval state.
struct PerformanceCheckpoint {
    std::string name;
    PerformanceCheckpointType type = PerformanceCheckpointType::event;
    std::chrono::system_clock::time_point created;
    // Seconds: 0 for start and event checkpoints, the time since the start for an end one.
    double duration = 0;
    std::uint64_t signpostID = 0;
    // Absent for event checkpoints.
    std::shared_ptr<TraceIntervalState> signpostIntervalState;
};

// Times named stretches of work: each start, end and event is logged at info level to the system
// log under the bundle identifier and the category "PerformanceMonitor", and handed to the trace
// sink when there is one. Times come from platform::Clock::current(). Safe from any thread.
class PerformanceMonitor {
public:
    static constexpr std::string_view category = "PerformanceMonitor";
    // The identifier of every event checkpoint.
    static constexpr std::uint64_t exclusiveSignpostID = 0xEEEEB0B5B2B2EEEE;

    explicit PerformanceMonitor(std::shared_ptr<TraceSink> traceSink = nullptr);

    // The monitor every caller uses: made on first use; replaced atomically, so threads that
    // read it while another sets it get the old one or the new one, whole (null is ignored).
    static std::shared_ptr<PerformanceMonitor> shared();
    static void setShared(std::shared_ptr<PerformanceMonitor> monitor);

    // Logs "<name> | start" and returns a start checkpoint with an open interval.
    PerformanceCheckpoint start(std::string name) const;
    // For a checkpoint with an interval: logs "<name> | complete | <seconds>" and ends the
    // interval (a second end is traced as such). Event and end checkpoints are ignored.
    void end(const PerformanceCheckpoint& checkpoint) const;
    // Logs "<name> | event".
    void event(std::string name) const;

    // The application's own log lines since shortly after the machine started, as "[<date>]
    // [<category>] <message>" (dates "yyyy-MM-dd~HH_mm_ss.SSS", GMT): the records of the
    // ApplicationLog in force (else of its default folder) whose subsystem is exactly the bundle
    // identifier, in the order written. Fails when the log folder cannot be listed.
    foundation::Result<std::vector<std::string>, std::error_code> recentLogLines() const;

    const std::shared_ptr<TraceSink>& traceSink() const { return traceSink_; }

private:
    void log(const std::string& text) const;

    std::shared_ptr<TraceSink> traceSink_;
};

} // namespace vitrane::core
