#include "platform/dispatch/detail/TimerScheduler.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/support/NoDestructor.h"
#include "platform/support/ThreadName.h"
#include "platform/time/Clock.h"

namespace platform::detail {
namespace {

// Deadlines are points on the clock that was in force when they were set, so
// each clock has its own table: only the clock in force fires its entries (a
// test's manual deadlines never fire against the system clock, nor the other
// way round).
class ClockTimerScheduler final : public TimerScheduler {
public:
    ClockTimerScheduler()
    {
        Clock::addChangeObserver([this] { clockChanged(); });
        std::thread([this] {
            nameThisThread("vitrane-timers");
            run();
        }).detach();
    }

    std::uint64_t schedule(DispatchTime deadline, Block callback) override
    {
        std::lock_guard lock(mutex_);
        const Clock* clock = &Clock::current();
        std::uint64_t token = nextToken_++;
        Key key{deadline, token};
        auto& table = tables_[clock];
        table.emplace(key, std::move(callback));
        places_.emplace(token, Place{clock, key});
        if (table.begin()->first == key) {
            wake_.notify_one();
        }
        return token;
    }

    bool cancel(std::uint64_t token) override
    {
        Block dropped; // destroyed outside the lock
        std::lock_guard lock(mutex_);
        auto found = places_.find(token);
        if (found == places_.end()) {
            return false;
        }
        auto& table = tables_[found->second.clock];
        auto entry = table.find(found->second.key);
        dropped = std::move(entry->second);
        table.erase(entry);
        places_.erase(found);
        return true;
    }

private:
    using Key = std::pair<DispatchTime, std::uint64_t>;
    using Table = std::map<Key, Block>;
    struct Place {
        const Clock* clock;
        Key key;
    };

    // Takes every entry of the clock in force that is due now out of its table.
    std::vector<Block> takeDue(const Clock& clock)
    {
        std::vector<Block> due;
        auto found = tables_.find(&clock);
        if (found == tables_.end()) {
            return due;
        }
        Table& table = found->second;
        DispatchTime now = DispatchTime::fromUptime(clock.uptime());
        while (!table.empty() && table.begin()->first.first <= now) {
            auto first = table.begin();
            places_.erase(first->first.second);
            due.push_back(std::move(first->second));
            table.erase(first);
        }
        return due;
    }

    void clockChanged()
    {
        std::vector<Block> due;
        std::vector<Table> dropped; // destroyed outside the lock
        {
            std::lock_guard lock(mutex_);
            const Clock& current = Clock::current();
            // A manual clock that is no longer in force is a finished test's
            // clock (it may already be gone): its deadlines never fire.
            for (auto it = tables_.begin(); it != tables_.end();) {
                if (it->first != &current && it->first != &Clock::system()) {
                    for (const auto& [key, block] : it->second) {
                        places_.erase(key.second);
                    }
                    dropped.push_back(std::move(it->second));
                    it = tables_.erase(it);
                } else {
                    ++it;
                }
            }
            due = takeDue(current);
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
            auto due = takeDue(clock);
            if (!due.empty()) {
                lock.unlock();
                for (auto& callback : due) {
                    callback();
                }
                due.clear();
                lock.lock();
                continue;
            }
            const Table& table = tables_[&clock];
            if (table.empty() || table.begin()->first.first.isDistantFuture()) {
                wake_.wait(lock);
            } else {
                wake_.wait_for(lock, table.begin()->first.first.uptime() - clock.uptime());
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::unordered_map<const Clock*, Table> tables_;
    std::unordered_map<std::uint64_t, Place> places_;
    std::uint64_t nextToken_ = 1;
};

} // namespace

TimerScheduler& TimerScheduler::shared()
{
    static NoDestructor<ClockTimerScheduler> scheduler;
    return *scheduler;
}

} // namespace platform::detail
