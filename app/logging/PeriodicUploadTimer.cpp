#include "app/logging/PeriodicUploadTimer.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"

namespace vitrane::app {

PeriodicUploadTimer::~PeriodicUploadTimer()
{
    cancel();
}

void PeriodicUploadTimer::start(double interval, double firstShare, std::function<void()> fire)
{
    cancel();
    firstDelay_ = std::clamp(firstShare, 0.0, 1.0) * interval;
    platform::DispatchSourceTimer timer(platform::DispatchQueue::main());
    timer.setEventHandler(std::move(fire));
    timer.schedule(platform::DispatchTime::now() + platform::secondsToNanoseconds(firstDelay_),
        platform::secondsToNanoseconds(interval));
    timer.resume();
    timer_ = std::move(timer);
}

void PeriodicUploadTimer::cancel()
{
    if (timer_)
        timer_->cancel();
    timer_.reset();
}

} // namespace vitrane::app
