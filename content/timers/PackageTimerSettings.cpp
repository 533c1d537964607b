#include "content/timers/PackageTimerSettings.h"

#include <string>

#include "content/timers/TimerText.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::core {

namespace {

void postTimerSettingsReady()
{
    platform::NotificationCenter::defaultCenter().post(std::string(timerSettingsReadyNotification));
}

} // namespace

PackageTimerSettings::PackageTimerSettings(const platform::ObservableObject* owner)
    : timerSettings_(owner, TimerSettings::makeDefault())
{
}

void PackageTimerSettings::setTimerSettings(std::shared_ptr<TimerSettings> settings)
{
    timerSettings_.set(settings ? std::move(settings) : TimerSettings::makeDefault());
    postTimerSettingsReady();
}

foundation::Result<bool, foundation::coding::CodingError> PackageTimerSettings::decode(
    const boost::json::object& container)
{
    using Outcome = foundation::Result<bool, foundation::coding::CodingError>;
    auto decoded = TimerSettings::decoded(container);
    if (decoded.isFailure())
        return Outcome::failure(decoded.error());
    timerSettings_.set(std::move(decoded).value());
    postTimerSettingsReady();
    return Outcome::success(true);
}

std::int64_t PackageTimerSettings::visibleResetTimeInSeconds() const
{
    return timerSettings()->visibleResetTimer()->resetTimeInSeconds();
}

std::int64_t PackageTimerSettings::applicationTimeout() const
{
    const auto& settings = *timerSettings();
    const auto timeout = settings.autoTimeoutTimer()->timeoutTimeInSeconds();
    if (settings.visibleResetTimer()->usesVisibleResetTimer() && settings.isValid())
        return saturatingDifference(timeout, settings.visibleResetTimer()->resetTimeInSeconds());
    return timeout;
}

foundation::UUID PackageTimerSettings::visibleResetTimerPage() const
{
    const auto& page = timerSettings()->visibleResetTimer()->page();
    return page ? *page : foundation::UUID::random();
}

void PackageTimerSettings::setVisibleResetTimerPage(foundation::UUID page)
{
    timerSettings()->visibleResetTimer()->setPage(page);
}

} // namespace vitrane::core
