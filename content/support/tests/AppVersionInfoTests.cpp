#include <gtest/gtest.h>

#include "content/support/AppVersionInfo.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;

namespace {

TEST(AppVersionInfo, BothKeysAreRequiredTextsAndOthersAreIgnored)
{
    const std::pair<const char*, bool> cases[] = {
        {R"({"appVersion":"1.2"})", false},
        {R"({"appVersion":"1.2","appBuildNumber":12})", false},
        {R"({"appBuildNumber":"12"})", false},
        {R"({"appVersion":"1.2","appBuildNumber":"12","extra":true})", true},
    };
    for (const auto& [text, decodes] : cases)
        EXPECT_EQ(foundation::coding::decode<AppVersionInfo>(text).isSuccess(), decodes) << text;
    const auto decoded = foundation::coding::decode<AppVersionInfo>(cases[3].first);
    EXPECT_EQ(decoded.value(), (AppVersionInfo{"1.2", "12"}));
}

TEST(AppVersionInfo, EmptyTextsAreWrittenAndTheCurrentValueIsStamped)
{
    EXPECT_EQ(foundation::coding::encode(AppVersionInfo{}, {.sortedKeys = true}).value(),
        R"({"appBuildNumber":"","appVersion":""})");
    const auto& current = AppVersionInfo::current();
    EXPECT_EQ(&current, &AppVersionInfo::current());
    EXPECT_FALSE(current.appVersion.empty());
    EXPECT_FALSE(current.appBuildNumber.empty());
    const auto written = foundation::coding::encode(current).value();
    EXPECT_EQ(foundation::coding::decode<AppVersionInfo>(written).value(), current);
}

} // namespace
