#include "app/analytics/UserEventsSession.h"

#include <chrono>

#include "foundation/utilities/UUID.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

namespace {

double secondsSince1970(platform::Clock::WallTime time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

} // namespace

UserEventsSession::UserEventsSession()
    : id(foundation::UUID::random().uuidString())
    , start(secondsSince1970(platform::Clock::current().now()))
{
}

UserEventsSession::UserEventsSession(std::string id, double start, std::optional<double> end)
    : id(std::move(id))
    , start(start)
    , end(end)
{
}

} // namespace vitrane::app
