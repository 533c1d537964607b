#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/location/Location.h"

using platform::Coordinate;
using platform::distanceInMetres;

TEST(LocationDistance, HaversineOnTheMeanRadius)
{
    // One degree of latitude along a meridian is exactly R * pi / 180.
    const double oneDegree = platform::earthMeanRadiusMetres * M_PI / 180;
    struct Row {
        Coordinate from, to;
        double metres;
        double tolerance;
    };
    for (const Row& row : {
             Row{{0, 0}, {1, 0}, oneDegree, 1e-6},
             Row{{10, 20}, {10, 20}, 0, 0},
             Row{{0, 0}, {0, 180}, platform::earthMeanRadiusMetres * M_PI, 1e-3}, // half the circumference
             // Paris to Sydney on the sphere: about 16 960 km.
             Row{{48.8566, 2.3522}, {-33.8688, 151.2093}, 16'960'000, 20'000},
         }) {
        EXPECT_NEAR(distanceInMetres(row.from, row.to), row.metres, row.tolerance);
        EXPECT_NEAR(distanceInMetres(row.to, row.from), row.metres, row.tolerance);
    }
}

TEST(LocationDistance, ValidCoordinates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE((Coordinate{90, 180}).isValid());
    EXPECT_TRUE((Coordinate{-90, -180}).isValid());
    EXPECT_FALSE((Coordinate{90.0001, 0}).isValid());
    EXPECT_FALSE((Coordinate{0, -180.5}).isValid());
    EXPECT_FALSE((Coordinate{nan, 0}).isValid());
}

TEST(LocationDistance, DescriptionNamesCoordinateAccuracyAndTime)
{
    platform::Location location{{48.8566, -2.3522}, 10, std::chrono::system_clock::time_point(std::chrono::seconds(0))};
    EXPECT_EQ(location.description(), "<+48.85660000,-2.35220000> +/- 10.00m @ 1970-01-01T00:00:00Z");
}
