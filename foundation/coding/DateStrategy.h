#pragma once

namespace foundation::coding {

// How dates are written in JSON.
enum class DateStrategy {
    // Internet date-time text in UTC without fractions, "2024-05-01T13:45:12Z". Reading also takes
    // fractions of a second and numeric offsets ("+02:00", "+0200", "+02").
    iso8601,
    // The same with milliseconds, "2024-05-01T13:45:12.345Z".
    iso8601WithFractionalSeconds,
    // A number of seconds since 2001-01-01T00:00:00Z (the platform coder's own default form).
    secondsSinceReferenceDate,
    secondsSince1970,
    millisecondsSince1970,
};

} // namespace foundation::coding
