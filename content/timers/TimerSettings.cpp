#include "content/timers/TimerSettings.h"

#include <boost/json.hpp>

#include "content/timers/TimerText.h"
#include "foundation/coding/Coding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/system/AlertSound.h"

namespace vitrane::core {

namespace {

// A present, non-null key read as T; a value of the wrong type fails with the key as its path.
template <typename T>
foundation::Result<std::optional<T>, foundation::coding::CodingError> readTimerKey(
    const boost::json::object& container, std::string_view key)
{
    using Outcome = foundation::Result<std::optional<T>, foundation::coding::CodingError>;
    const auto* value = container.if_contains(key);
    if (!value || value->is_null())
        return Outcome::success(std::nullopt);
    auto decoded = foundation::coding::decodeValue<T>(*value);
    if (decoded.isFailure()) {
        auto error = decoded.error();
        error.codingPath = error.codingPath.empty() ? std::string(key) : std::string(key) + "." + error.codingPath;
        return Outcome::failure(std::move(error));
    }
    return Outcome::success(std::move(decoded).value());
}

} // namespace

TimerSettings::TimerSettings(
    std::shared_ptr<AutoTimeoutTimer> autoTimeoutTimer, std::shared_ptr<VisibleResetTimer> visibleResetTimer)
    : autoTimeoutTimer_(this, std::move(autoTimeoutTimer))
    , visibleResetTimer_(this, std::move(visibleResetTimer))
{
}

std::shared_ptr<TimerSettings> TimerSettings::make(
    std::shared_ptr<AutoTimeoutTimer> autoTimeoutTimer, std::shared_ptr<VisibleResetTimer> visibleResetTimer)
{
    if (!autoTimeoutTimer)
        autoTimeoutTimer = AutoTimeoutTimer::make();
    if (!visibleResetTimer)
        visibleResetTimer = VisibleResetTimer::make();
    auto settings = std::make_shared<TimerSettings>(std::move(autoTimeoutTimer), std::move(visibleResetTimer));
    settings->updateInactiveTime();
    settings->observeAutoTimeoutTimer();
    settings->observeVisibleResetTimer();
    return settings;
}

std::shared_ptr<TimerSettings> TimerSettings::makeDefault()
{
    return make(AutoTimeoutTimer::make(), VisibleResetTimer::make());
}

void TimerSettings::forwardChanges(platform::ObservableObject& timer)
{
    std::weak_ptr<TimerSettings> weak = weak_from_this();
    subscriptions.push_back(timer.objectWillChange().sink([weak](const platform::Void&) {
        if (auto self = weak.lock())
            self->sendObjectWillChange();
    }));
}

void TimerSettings::observeAutoTimeoutTimer()
{
    const auto& timer = autoTimeoutTimer();
    std::weak_ptr<TimerSettings> weak = weak_from_this();
    forwardChanges(*timer);
    subscriptions.push_back(timer->timeoutTimeInSecondsPublisher()
                                .debounce(watchDelay, platform::DispatchQueue::main())
                                .sink([weak](const std::int64_t& seconds) {
                                    auto self = weak.lock();
                                    if (!self)
                                        return;
                                    const auto& visible = self->visibleResetTimer();
                                    if (seconds == 0) {
                                        visible->setUsesVisibleResetTimer(false);
                                        self->sendObjectWillChange();
                                        return;
                                    }
                                    // Suggests half the time-out for a countdown that cannot fit.
                                    if (seconds < visible->resetTimeInSeconds())
                                        visible->setDisplayTime(std::to_string(seconds / 2));
                                    self->scheduleInactiveTimeUpdate();
                                }));
}

void TimerSettings::observeVisibleResetTimer()
{
    const auto& timer = visibleResetTimer();
    std::weak_ptr<TimerSettings> weak = weak_from_this();
    forwardChanges(*timer);
    subscriptions.push_back(
        timer->resetTimeInSecondsPublisher()
            .debounce(watchDelay, platform::DispatchQueue::main())
            .sink([weak](const std::int64_t& seconds) {
                auto self = weak.lock();
                if (!self)
                    return;
                const auto& visible = self->visibleResetTimer();
                if (seconds >= self->autoTimeoutTimer()->timeoutTimeInSeconds()
                    && visible->resetTimeInSeconds() != VisibleResetTimer::defaultResetTimeInSeconds) {
                    visible->setResetTimeInSeconds(VisibleResetTimer::defaultResetTimeInSeconds);
                    platform::AlertSound::current().play();
                }
                self->scheduleInactiveTimeUpdate();
            }));
}

void TimerSettings::updateInactiveTime()
{
    const auto& visible = visibleResetTimer();
    const auto timeout = autoTimeoutTimer()->timeoutTimeInSeconds();
    visible->setInactiveTime(
        visible->usesVisibleResetTimer() ? saturatingDifference(timeout, visible->resetTimeInSeconds()) : timeout);
}

void TimerSettings::scheduleInactiveTimeUpdate()
{
    std::weak_ptr<TimerSettings> weak = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(inactiveTimeUpdateDelay, [weak] {
        if (auto self = weak.lock())
            self->updateInactiveTime();
    });
}

bool TimerSettings::isValid() const
{
    const auto timeout = autoTimeoutTimer()->timeoutTimeInSeconds();
    if (timeout < 1)
        return false;
    const auto& visible = visibleResetTimer();
    return !visible->usesVisibleResetTimer() || visible->resetTimeInSeconds() < timeout;
}

bool TimerSettings::operator==(const TimerSettings& other) const
{
    return *autoTimeoutTimer() == *other.autoTimeoutTimer() && *visibleResetTimer() == *other.visibleResetTimer();
}

foundation::Result<std::shared_ptr<TimerSettings>, foundation::coding::CodingError> TimerSettings::decoded(
    const boost::json::object& container)
{
    using Outcome = foundation::Result<std::shared_ptr<TimerSettings>, foundation::coding::CodingError>;
    auto settings = makeDefault();
    const auto timeout = readTimerKey<std::int64_t>(container, "appTimeout");
    if (timeout.isFailure())
        return Outcome::failure(timeout.error());
    if (timeout.value())
        settings->autoTimeoutTimer()->setTimeoutTimeInSeconds(*timeout.value());
    const auto uses = readTimerKey<bool>(container, "usesVisibleResetTimer");
    if (uses.isFailure())
        return Outcome::failure(uses.error());
    if (uses.value())
        settings->visibleResetTimer()->setUsesVisibleResetTimer(*uses.value());
    const auto length = readTimerKey<std::int64_t>(container, "visibleResetTimer");
    if (length.isFailure())
        return Outcome::failure(length.error());
    if (length.value())
        settings->visibleResetTimer()->setResetTimeInSeconds(*length.value());
    const auto page = readTimerKey<foundation::UUID>(container, "visibleResetTimerPage");
    if (page.isFailure())
        return Outcome::failure(page.error());
    if (page.value())
        settings->visibleResetTimer()->setPage(*page.value());
    settings->updateInactiveTime();
    return Outcome::success(std::move(settings));
}

} // namespace vitrane::core
