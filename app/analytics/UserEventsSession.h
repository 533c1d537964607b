#pragma once

#include <optional>
#include <string>

namespace vitrane::app {

// One analytics user session: from the moment a visitor starts using the device until the
// session is replaced. Shared by reference between the session and the analytics events.
class UserEventsSession {
public:
    // A new session: a new UUID's text, now on the clock in force, no end.
    UserEventsSession();
    UserEventsSession(std::string id, double start, std::optional<double> end);

    std::string id;
    // Seconds since 1970.
    double start = 0;
    std::optional<double> end;
};

} // namespace vitrane::app
