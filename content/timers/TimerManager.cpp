#include "content/timers/TimerManager.h"

#include <chrono>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"

namespace vitrane::core {

TimerManager::TimerManager(std::int64_t duration)
    : duration_(this, duration)
{
}

TimerManager::~TimerManager()
{
    stopTimer();
}

void TimerManager::startTimer(double interval)
{
    stopTimer();
    const auto period = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(interval));
    platform::DispatchSourceTimer timer(platform::DispatchQueue::main());
    std::weak_ptr<TimerManager> weak = weak_from_this();
    timer.setEventHandler([weak] {
        if (auto self = weak.lock())
            self->updateTimer();
    });
    timer.schedule(platform::DispatchTime::now() + period, period);
    timer.resume();
    timer_ = std::move(timer);
}

void TimerManager::stopTimer()
{
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
}

void TimerManager::updateTimer()
{
    if (duration() < 1) {
        stopTimer();
        return;
    }
    setDuration(duration() - 1);
}

} // namespace vitrane::core
