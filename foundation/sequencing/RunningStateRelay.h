#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace foundation::detail {

// Hands running-state changes to an observer in the order they happened,
// without any lock held, so the observer may call back into its owner. Changes
// are posted while the owner's lock is held and delivered after it is released;
// a thread that finds another one delivering leaves its change to that thread.
class RunningStateRelay {
public:
    using Observer = std::function<void(bool)>;

    void setObserver(Observer observer)
    {
        std::lock_guard lock(mutex_);
        observer_ = std::move(observer);
    }

    void post(bool isRunning)
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(isRunning);
    }

    void deliver()
    {
        {
            std::lock_guard lock(mutex_);
            if (delivering_) {
                return;
            }
            delivering_ = true;
        }
        for (;;) {
            bool next;
            Observer observer;
            {
                std::lock_guard lock(mutex_);
                if (pending_.empty()) {
                    delivering_ = false;
                    return;
                }
                next = pending_.front();
                pending_.pop_front();
                observer = observer_;
            }
            if (observer) {
                observer(next);
            }
        }
    }

private:
    std::mutex mutex_;
    std::deque<bool> pending_;
    bool delivering_ = false;
    Observer observer_;
};

} // namespace foundation::detail
