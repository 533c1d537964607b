#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vitrane::app {

class Session;

// One analytics user session: from the moment a visitor starts using the device until the
// screensaver shows again. Shared by reference between the session and the analytics events.
// Main thread only.
class UserEventsSession {
public:
    // A new session: a new UUID's text (upper case), now on the clock in force, no end.
    UserEventsSession();
    UserEventsSession(std::string id, double start, std::optional<double> end);

    // Closes an open session: sets the end to now, writes the analytics event "session-end"
    // ("touchend") with "sessionDuration" in whole seconds and logs the duration. A closed
    // session stays as it is.
    void markEndOfSession();

    // Whole seconds from start to end, truncated toward zero and clamped to the 64-bit range (a
    // clock set decades back cannot overflow it).
    static std::int64_t durationSeconds(double start, double end);

    std::string id;
    // Seconds since 1970.
    double start = 0;
    std::optional<double> end;
};

// Makes a new user session the session's current one: logs the change, writes the analytics
// event "session-start" ("touchend") and posts "com.vastel.vitrane.userSessionReset". The old
// session, if still open, gets no "session-end".
void resetUserEventsSession(Session& session);

} // namespace vitrane::app
