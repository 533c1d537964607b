#include <gtest/gtest.h>

#include "platform/identity/AppIdentity.h"

using namespace platform;

TEST(AppIdentity, SetAtStartUpAndReadEverywhere)
{
    const AppIdentity original = AppIdentity::current();
    EXPECT_EQ(original.bundleIdentifier, "com.vastel.ozt.VitraneApp");
    {
        ScopedAppIdentity scoped({"com.vastel.ozt.VitraneBuilder", "VitraneBuilder", "3.2.0", "417"});
        EXPECT_EQ(AppIdentity::current().bundleIdentifier, "com.vastel.ozt.VitraneBuilder");
        EXPECT_EQ(AppIdentity::current().build, "417");
    }
    EXPECT_EQ(AppIdentity::current(), original);
}
