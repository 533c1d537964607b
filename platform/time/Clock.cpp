#include "platform/time/Clock.h"

#include <atomic>
#include <map>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    std::chrono::nanoseconds uptime() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
    WallTime now() const override { return std::chrono::system_clock::now(); }
};

// Never destroyed: the timer thread may still ask for the current clock while
// static destructors run at exit.
SystemClock& systemClock = *new SystemClock();
std::atomic<Clock*> currentClock{&systemClock};

struct Observers {
    std::mutex mutex;
    std::map<int, Clock::ChangeObserver> byToken;
    int nextToken = 1;
};

Observers& observers()
{
    static Observers* instance = [] {
        static Observers storage;
        return &storage;
    }();
    return *instance;
}

} // namespace

Clock& Clock::system()
{
    return systemClock;
}

Clock& Clock::current()
{
    return *currentClock.load(std::memory_order_acquire);
}

int Clock::addChangeObserver(ChangeObserver observer)
{
    auto& o = observers();
    std::lock_guard lock(o.mutex);
    int token = o.nextToken++;
    o.byToken.emplace(token, std::move(observer));
    return token;
}

void Clock::removeChangeObserver(int token)
{
    auto& o = observers();
    std::lock_guard lock(o.mutex);
    o.byToken.erase(token);
}

void Clock::notifyChanged()
{
    // Copy first: an observer may add or remove observers.
    std::map<int, ChangeObserver> copy;
    {
        auto& o = observers();
        std::lock_guard lock(o.mutex);
        copy = o.byToken;
    }
    for (auto& [token, observer] : copy) {
        observer();
    }
}

void Clock::install(Clock* clock)
{
    currentClock.store(clock, std::memory_order_release);
    notifyChanged();
}

ManualClock::ManualClock(WallTime start)
    : wall_(start)
{
}

std::chrono::nanoseconds ManualClock::uptime() const
{
    std::lock_guard lock(mutex_);
    return uptime_;
}

Clock::WallTime ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return wall_;
}

void ManualClock::advance(std::chrono::nanoseconds delta)
{
    {
        std::lock_guard lock(mutex_);
        uptime_ += delta;
        wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(delta);
    }
    if (&Clock::current() == this) {
        notifyChanged();
    }
}

void ManualClock::setNow(WallTime wall)
{
    std::lock_guard lock(mutex_);
    wall_ = wall;
}

ScopedClock::ScopedClock(Clock& clock)
    : previous_(&Clock::current())
{
    Clock::install(&clock);
}

ScopedClock::~ScopedClock()
{
    Clock::install(previous_);
}

} // namespace platform
