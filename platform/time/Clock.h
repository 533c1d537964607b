#pragma once

#include <chrono>
#include <functional>
#include <mutex>

namespace platform {

// The time source of the whole program. Production reads the system; tests
// install a ManualClock and move time by hand, so timers and delayed work run
// without waiting.
class Clock {
public:
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;

    // Monotonic time since an arbitrary origin; never goes backwards.
    virtual std::chrono::nanoseconds uptime() const = 0;
    // Wall-clock time.
    virtual WallTime now() const = 0;
    // True when time only moves when someone moves it.
    virtual bool isManual() const { return false; }

    static Clock& system();
    // The clock in force: the system clock unless a test installed another.
    static Clock& current();

    // Called (synchronously, on the thread that moved time) whenever the clock
    // in force changes or a manual clock moves. Returns a token for removal.
    using ChangeObserver = std::function<void()>;
    static int addChangeObserver(ChangeObserver observer);
    static void removeChangeObserver(int token);

protected:
    static void notifyChanged();

private:
    friend class ScopedClock;
    static void install(Clock* clock);
};

// A clock that tests drive: uptime and wall time move only through advance().
class ManualClock final : public Clock {
public:
    explicit ManualClock(WallTime start = WallTime(std::chrono::seconds(1'700'000'000)));

    std::chrono::nanoseconds uptime() const override;
    WallTime now() const override;
    bool isManual() const override { return true; }

    // Moves both times forward and fires every timer that became due.
    void advance(std::chrono::nanoseconds delta);
    // Sets the wall time only (a user changing the system date).
    void setNow(WallTime wall);

private:
    mutable std::mutex mutex_;
    std::chrono::nanoseconds uptime_{std::chrono::seconds(1000)};
    WallTime wall_;
};

// Installs a clock as the current one for the lifetime of this object.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

} // namespace platform
