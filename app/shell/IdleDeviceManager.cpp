#include "app/shell/IdleDeviceManager.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/system/IdleTimeSource.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

using foundation::logging::Log;

namespace {

constexpr double checkInterval = 1;
constexpr double minimumInterval = 0.1;

// Seconds as whole seconds, truncated toward zero; what cannot be an integer is written as is.
std::string wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds >= 9.2e18 || seconds <= -9.2e18) {
        std::ostringstream text;
        text << seconds;
        return text.str();
    }
    return std::to_string(static_cast<std::int64_t>(seconds));
}

// The shortest decimal form that reads back as the same number.
std::string shortest(double value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

} // namespace

IdleDeviceManager::IdleDeviceManager(std::shared_ptr<platform::IdleTimeSource> source, double idleTimeout,
    Handler idleStarted, Handler idleEnded)
    : source_(std::move(source))
    , idleTimeout_(idleTimeout)
    , idleStartedBlock_(std::move(idleStarted))
    , idleEndedBlock_(std::move(idleEnded))
    , self_(std::make_shared<IdleDeviceManager*>(this))
{
    recordUserInteractionFallback();
    scheduleIdleTimer(checkInterval);
}

IdleDeviceManager::~IdleDeviceManager()
{
    self_.reset();
    if (timer_) {
        timer_->cancel();
    }
}

double IdleDeviceManager::mediaTime()
{
    return std::chrono::duration<double>(platform::Clock::current().uptime()).count();
}

void IdleDeviceManager::setIdleTimeout(double seconds)
{
    idleTimeout_ = seconds;
    Log::verbose("Idle timeout set to " + wholeSeconds(seconds) + " seconds");
}

std::optional<double> IdleDeviceManager::systemIdleTime()
{
    return source_ ? source_->idleSeconds() : std::nullopt;
}

std::optional<double> IdleDeviceManager::timerInterval() const
{
    return timer_ ? timerInterval_ : std::nullopt;
}

void IdleDeviceManager::validateIdleTime()
{
    const double idle = systemIdleTime().value_or(0);
    if (idle < deviceIdledTime_) {
        deviceIdledTime_ = inUse;
        Log::verbose("Device is now considered in use.");
        startTask(idleEndedBlock_);
    }
    if (!(idleTimeout_ >= 0)) {
        return;
    }
    if (deviceIdledTime_ == inUse && idle >= idleTimeout_) {
        markDeviceIdle(idle);
    } else if (deviceIdledTime_ > 0 && mediaTime() - lastDeviceMarkedIdleTime_ >= idleTimeout_) {
        markDeviceIdle(idle);
    }
}

void IdleDeviceManager::markDeviceIdle(double idleTime)
{
    Log::verbose("Device is considered idle after " + wholeSeconds(idleTime)
        + " seconds of inactivity. Firing idle timer block.");
    deviceIdledTime_ = idleTime;
    lastDeviceMarkedIdleTime_ = mediaTime();
    startTask(idleStartedBlock_);
}

void IdleDeviceManager::scheduleIdleTimer(double interval)
{
    // NaN and anything below the minimum take the minimum.
    const double seconds = interval >= minimumInterval ? interval : minimumInterval;
    platform::DispatchQueue::main().async([weak = std::weak_ptr<IdleDeviceManager*>(self_), seconds] {
        auto alive = weak.lock();
        if (!alive) {
            return;
        }
        IdleDeviceManager& self = **alive;
        if (self.timer_) {
            self.timer_->cancel();
        }
        auto timer = std::make_unique<platform::DispatchSourceTimer>(platform::DispatchQueue::main());
        timer->setEventHandler([weak] {
            if (auto manager = weak.lock()) {
                (*manager)->validateIdleTime();
            }
        });
        const auto period = platform::secondsToNanoseconds(seconds);
        timer->schedule(platform::DispatchTime::now() + period, period);
        timer->resume();
        self.timer_ = std::move(timer);
        self.timerInterval_ = seconds;
    });
}

void IdleDeviceManager::applicationDidEnterBackground()
{
    Log::verbose("Application moved to background. Terminating idle timer.");
    if (deviceIdledTime_ == inUse) {
        deviceIdledTime_ = inBackground;
    }
    startTask(idleEndedBlock_);
    platform::DispatchQueue::main().async([weak = std::weak_ptr<IdleDeviceManager*>(self_)] {
        if (auto alive = weak.lock()) {
            IdleDeviceManager& self = **alive;
            if (self.timer_) {
                self.timer_->cancel();
                self.timer_.reset();
            }
        }
    });
}

void IdleDeviceManager::applicationWillEnterForeground()
{
    recordUserInteractionFallback();
    const double idle = systemIdleTime().value_or(0);
    Log::verbose("Application moved to foreground after " + shortest(idle) + " seconds of inactivity.");
    if (deviceIdledTime_ == inBackground) {
        deviceIdledTime_ = inUse;
    }
    scheduleIdleTimer(std::floor(idleTimeout_ - idle));
}

void IdleDeviceManager::accessibilityElementFocused()
{
    lastScreenReaderInteraction_ = mediaTime();
}

// No platform query gives the time of the last user event here, so there is nothing that could be
// nonsensical: the time is taken as roughly now, without an event.
void IdleDeviceManager::recordUserInteractionFallback()
{
    lastUserInteraction_ = mediaTime() - 5;
}

void IdleDeviceManager::startTask(const Handler& handler)
{
    if (!handler) {
        return;
    }
    // The task holds its own copy of the handler, so it runs even when the manager has gone.
    platform::DispatchQueue::main().async([handler] { handler(); });
}

} // namespace vitrane::app
