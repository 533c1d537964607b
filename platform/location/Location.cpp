#include "platform/location/Location.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

bool Coordinate::isValid() const
{
    return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

double distanceInMetres(const Coordinate& from, const Coordinate& to)
{
    constexpr double radians = M_PI / 180;
    const double phi1 = from.latitude * radians;
    const double phi2 = to.latitude * radians;
    const double dPhi = (to.latitude - from.latitude) * radians;
    const double dLambda = (to.longitude - from.longitude) * radians;
    const double a = std::sin(dPhi / 2) * std::sin(dPhi / 2)
        + std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    // Clamped: rounding can push `a` a hair past 1 for antipodal points.
    return 2 * earthMeanRadiusMetres * std::asin(std::sqrt(std::fmin(1.0, a)));
}

std::string Location::description() const
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(timestamp);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char when[32] = "";
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    char text[160];
    std::snprintf(text, sizeof text, "<%+.8f,%+.8f> +/- %.2fm @ %s", coordinate.latitude, coordinate.longitude,
        horizontalAccuracy, when);
    return text;
}

} // namespace platform
