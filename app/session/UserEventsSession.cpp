#include "app/session/UserEventsSession.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "app/ports/AnalyticsEvents.h"
#include "app/session/Session.h"
#include "foundation/logging/Log.h"
#include "foundation/utilities/UUID.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/UserSession.h"

namespace vitrane::app {

using foundation::logging::Log;

namespace {

double secondsSince1970(platform::Clock::WallTime time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

double now()
{
    return secondsSince1970(platform::Clock::current().now());
}

} // namespace

UserEventsSession::UserEventsSession()
    : id(foundation::UUID::random().uuidString())
    , start(now())
{
}

UserEventsSession::UserEventsSession(std::string id, double start, std::optional<double> end)
    : id(std::move(id))
    , start(start)
    , end(end)
{
}

std::int64_t UserEventsSession::durationSeconds(double start, double end)
{
    using Limits = std::numeric_limits<std::int64_t>;
    const double duration = std::trunc(end - start);
    if (std::isnan(duration))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double bound = 9223372036854775808.0;
    if (duration >= bound)
        return Limits::max();
    if (duration < -bound)
        return Limits::min();
    return static_cast<std::int64_t>(duration);
}

void UserEventsSession::markEndOfSession()
{
    if (end)
        return;
    const double endTime = now();
    const auto duration = durationSeconds(start, endTime);
    end = endTime;
    AnalyticsEvents::shared()->logEvent("touchend", "session-end", {{"sessionDuration", std::to_string(duration)}});
    Log::info("UserEventsSession: duration " + std::to_string(duration) + "s for id " + id);
}

void resetUserEventsSession(Session& session)
{
    auto replaced = std::make_shared<UserEventsSession>();
    const std::string oldID = session.userEventsSession ? session.userEventsSession->id : std::string();
    const std::string newID = replaced->id;
    session.userEventsSession = std::move(replaced);
    Log::info("Resetting UserEventsSession from " + oldID + " to " + newID);
    AnalyticsEvents::shared()->logEvent("touchend", "session-start", {});
    platform::NotificationCenter::defaultCenter().post(std::string(vitrane::ui::userSessionResetNotification));
}

} // namespace vitrane::app
