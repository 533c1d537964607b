#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchTime.h"

namespace platform {

class DispatchQueue;
namespace detail {
struct TimerSourceImpl;
}

// A timer whose event handler runs on the target queue at a deadline and then,
// when repeating, every interval. Time is read from platform::Clock::current(),
// so a ManualClock drives it in tests. Starts inactive: resume() to start.
class DispatchSourceTimer {
public:
    explicit DispatchSourceTimer(const DispatchQueue& queue);

    void schedule(DispatchTime deadline, std::optional<std::chrono::nanoseconds> repeating = std::nullopt) const;
    void setEventHandler(Block handler) const;
    void setCancelHandler(Block handler) const;

    void activate() const;
    void resume() const;
    void suspend() const;
    void cancel() const;
    bool isCancelled() const;

private:
    std::shared_ptr<detail::TimerSourceImpl> impl_;
};

} // namespace platform
