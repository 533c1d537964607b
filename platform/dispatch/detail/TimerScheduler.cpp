#include "platform/dispatch/detail/TimerScheduler.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/support/NoDestructor.h"
#include "platform/time/Clock.h"

namespace platform::detail {
namespace {

class ClockTimerScheduler final : public TimerScheduler {
public:
    ClockTimerScheduler()
    {
        Clock::addChangeObserver([this] { clockChanged(); });
        std::thread([this] { run(); }).detach();
    }

    std::uint64_t schedule(DispatchTime deadline, Block callback) override
    {
        std::lock_guard lock(mutex_);
        std::uint64_t token = nextToken_++;
        Key key{deadline, token};
        entries_.emplace(key, std::move(callback));
        keys_.emplace(token, key);
        if (entries_.begin()->first == key) {
            wake_.notify_one();
        }
        return token;
    }

    bool cancel(std::uint64_t token) override
    {
        Block dropped; // destroyed outside the lock
        std::lock_guard lock(mutex_);
        auto found = keys_.find(token);
        if (found == keys_.end()) {
            return false;
        }
        auto entry = entries_.find(found->second);
        dropped = std::move(entry->second);
        entries_.erase(entry);
        keys_.erase(found);
        return true;
    }

private:
    using Key = std::pair<DispatchTime, std::uint64_t>;

    // Takes every entry due at the current time out of the table.
    std::vector<Block> takeDue()
    {
        std::vector<Block> due;
        DispatchTime now = DispatchTime::now();
        while (!entries_.empty() && entries_.begin()->first.first <= now) {
            auto first = entries_.begin();
            keys_.erase(first->first.second);
            due.push_back(std::move(first->second));
            entries_.erase(first);
        }
        return due;
    }

    void clockChanged()
    {
        std::vector<Block> due;
        {
            std::lock_guard lock(mutex_);
            due = takeDue();
            wake_.notify_one();
        }
        for (auto& callback : due) {
            callback();
        }
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            Clock& clock = Clock::current();
            if (clock.isManual()) {
                // Only the thread that moves a manual clock fires timers, so all
                // due work is queued by the time advance() returns.
                wake_.wait(lock);
                continue;
            }
            auto due = takeDue();
            if (!due.empty()) {
                lock.unlock();
                for (auto& callback : due) {
                    callback();
                }
                due.clear();
                lock.lock();
                continue;
            }
            if (entries_.empty() || entries_.begin()->first.first.isDistantFuture()) {
                wake_.wait(lock);
            } else {
                wake_.wait_for(lock, entries_.begin()->first.first.uptime() - clock.uptime());
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, Block> entries_;
    std::unordered_map<std::uint64_t, Key> keys_;
    std::uint64_t nextToken_ = 1;
};

} // namespace

TimerScheduler& TimerScheduler::shared()
{
    static NoDestructor<ClockTimerScheduler> scheduler;
    return *scheduler;
}

} // namespace platform::detail
