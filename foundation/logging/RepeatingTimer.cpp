#include "foundation/logging/RepeatingTimer.h"

#include <mutex>

#include "foundation/logging/Identifiers.h"
#include "platform/dispatch/DispatchTime.h"

namespace foundation::logging {

struct RepeatingTimer::Core {
    std::function<void()> callback;
};

RepeatingTimer::RepeatingTimer(
    double repeatInterval, platform::DispatchQueue callbackQueue, std::function<void()> callback)
    : repeatInterval_(repeatInterval)
    , callbackQueue_(std::move(callbackQueue))
    , core_(std::make_shared<Core>(Core{std::move(callback)}))
{
}

RepeatingTimer::~RepeatingTimer()
{
    if (timer_) {
        timer_->setEventHandler({});
    }
    synchronizationQueue().sync([&] {
        if (state_ == State::cancelled) {
            return;
        }
        if (timer_) {
            // A suspended source is resumed first so its suspensions are
            // balanced before it is cancelled.
            if (state_ == State::suspended) {
                timer_->resume();
            }
            timer_->cancel();
        }
        state_ = State::cancelled;
    });
}

platform::DispatchQueue& RepeatingTimer::synchronizationQueue() const
{
    std::call_once(
        queueOnce_, [&] { synchronizationQueue_ = platform::DispatchQueue::serial(queueLabel("RepeatingTimer")); });
    return *synchronizationQueue_;
}

// Only called on the synchronisation queue.
platform::DispatchSourceTimer& RepeatingTimer::timer()
{
    if (!timer_) {
        timer_.emplace(callbackQueue_);
        timer_->setEventHandler([weak = std::weak_ptr<Core>(core_)] {
            if (auto core = weak.lock()) {
                core->callback();
            }
        });
        timer_->schedule(
            platform::DispatchTime::now().advanced(repeatInterval_), platform::secondsToNanoseconds(repeatInterval_));
    }
    return *timer_;
}

void RepeatingTimer::resume()
{
    synchronizationQueue().sync([&] {
        if (state_ == State::suspended) {
            state_ = State::resumed;
            timer().resume();
        }
    });
}

void RepeatingTimer::suspend()
{
    synchronizationQueue().sync([&] {
        if (state_ == State::resumed) {
            state_ = State::suspended;
            timer().suspend();
        }
    });
}

RepeatingTimer::State RepeatingTimer::state() const
{
    return synchronizationQueue().syncResult([&] { return state_; });
}

} // namespace foundation::logging
