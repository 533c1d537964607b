#pragma once

#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/DispatchTime.h"

namespace vitrane::app {

// The log managers' repeating timers: on the main queue, first fire `firstDelay` seconds from now,
// then every `interval` seconds; running once returned.
template <typename Handler>
platform::DispatchSourceTimer startMainQueueTimer(double firstDelay, double interval, Handler&& handler)
{
    platform::DispatchSourceTimer timer(platform::DispatchQueue::main());
    timer.setEventHandler(std::forward<Handler>(handler));
    timer.schedule(platform::DispatchTime::now() + platform::secondsToNanoseconds(firstDelay),
        platform::secondsToNanoseconds(interval));
    timer.resume();
    return timer;
}

} // namespace vitrane::app
