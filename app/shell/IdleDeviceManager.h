#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/ports/LifecyclePorts.h"

namespace platform {
class DispatchSourceTimer;
class IdleTimeSource;
} // namespace platform

namespace vitrane::app {

// Decides when nobody has used the unit for a while and when somebody uses it again. Once a
// check interval (1 second) it reads the system's idle time (seconds since the last input
// anywhere) and compares it with the time-out: reaching it runs the idle-started handler, and
// again every time-out period of media time while nobody comes; input after that runs the
// idle-ended handler once. Media time is the monotonic uptime of platform::Clock. Handlers run
// as tasks of their own on the main queue; a check never waits for them. Main thread only.
class IdleDeviceManager final : public LifecycleIdleDevice {
public:
    using Handler = std::function<void()>;

    // Values of deviceIdledTime() besides an idle time.
    static constexpr double inUse = -1;
    static constexpr double inBackground = -2;

    // A null source counts as no input service: the idle time is then 0. Starts the 1-second check.
    IdleDeviceManager(std::shared_ptr<platform::IdleTimeSource> source, double idleTimeout, Handler idleStarted,
        Handler idleEnded);
    ~IdleDeviceManager() override;
    IdleDeviceManager(const IdleDeviceManager&) = delete;
    IdleDeviceManager& operator=(const IdleDeviceManager&) = delete;

    // A negative time-out (or NaN) turns idle marking off. Setting takes effect at the next check.
    double idleTimeout() const { return idleTimeout_; }
    void setIdleTimeout(double seconds);

    // The periodic check; callers may run it at once to have a change of input noticed.
    void validateIdleTime() override;
    // Marks the device idle now, whatever its state, and runs the idle-started handler.
    void markDeviceIdle(double idleTime) override;
    // The system idle time in seconds; none without an input service.
    std::optional<double> systemIdleTime() override;

    // Replaces the check timer with one of this interval (at least 0.1 seconds), after the
    // current main-queue work.
    void scheduleIdleTimer(double interval);

    // Hooks of the application's activity.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void accessibilityElementFocused();
    void deviceOrientationDidChange() {}

    // -1 in use, -2 in the background, otherwise the idle time at the last mark.
    double deviceIdledTime() const { return deviceIdledTime_; }
    // Media times in seconds.
    double lastUserInteraction() const { return lastUserInteraction_; }
    void setLastUserInteraction(double mediaTime) override { lastUserInteraction_ = mediaTime; }
    double lastDeviceMarkedIdleTime() const { return lastDeviceMarkedIdleTime_; }
    double lastScreenReaderInteraction() const { return lastScreenReaderInteraction_; }
    // The interval of the running check timer; none without one.
    std::optional<double> timerInterval() const;

    // The monotonic media clock: seconds of platform::Clock::current()'s uptime.
    static double mediaTime();

private:
    void recordUserInteractionFallback();
    void startTask(const Handler& handler);

    std::shared_ptr<platform::IdleTimeSource> source_;
    std::unique_ptr<platform::DispatchSourceTimer> timer_;
    std::optional<double> timerInterval_;
    double deviceIdledTime_ = inUse;
    double lastUserInteraction_ = 0;
    double lastDeviceMarkedIdleTime_ = 0;
    double lastScreenReaderInteraction_ = 0;
    double idleTimeout_ = 0;
    Handler idleStartedBlock_;
    Handler idleEndedBlock_;
    // Held weakly by the timer and by scheduling tasks: gone with the manager.
    std::shared_ptr<IdleDeviceManager*> self_;
};

} // namespace vitrane::app
