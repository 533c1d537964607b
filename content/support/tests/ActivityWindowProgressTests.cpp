#include <gtest/gtest.h>

#include "content/support/ActivityWindowProgress.h"

using namespace vitrane::core;

namespace {

TEST(ActivityWindowProgress, UpdateKeepsThePercentageAtMostAHundred)
{
    struct Case {
        double start;
        bool reset;
        double increment;
        double expected;
    };
    const Case cases[] = {
        {80, false, 30, 100},
        {100, false, 5, 100},
        {10, false, -20, -10},
        {50, false, -1, 0},
        {50, true, -1, 0},
        {50, false, -0.5, 49.5},
        {50, true, 10, 10},
    };
    for (const auto& testCase : cases) {
        ActivityWindowProgress progress;
        progress.completedPercentage = testCase.start;
        progress.update(ActivityStatus::fetchingAssets, "Assets", "a.png", testCase.reset, testCase.increment);
        EXPECT_EQ(progress.completedPercentage, testCase.expected) << testCase.start << " + " << testCase.increment;
        EXPECT_EQ(progress.percentage, 0);
        EXPECT_FALSE(progress.reset);
    }
}

TEST(ActivityWindowProgress, TypeTextsThatNameNoTypeGivePackage)
{
    auto& progress = ActivityWindowProgress::shared();
    EXPECT_EQ(&progress, &ActivityWindowProgress::shared());
    const std::pair<const char*, ActivityType> cases[]
        = {{"Assets", ActivityType::Assets}, {"Page", ActivityType::Page}, {"assets", ActivityType::Package},
            {"Video", ActivityType::Package}, {"", ActivityType::Package}};
    for (const auto& [text, type] : cases) {
        progress.update(ActivityStatus::saving, text, "item", false, 0);
        EXPECT_EQ(progress.activityType, type) << text;
    }
    EXPECT_EQ(progress.activityStatus, "Saving");
    EXPECT_EQ(progress.activityName, "item");
    EXPECT_EQ(displayText(ActivityStatus::archivingPackage), "Archiving Package");
    EXPECT_EQ(foundation::fromRawValue<ActivityStatus>("fetchingContent"), ActivityStatus::fetchingContent);
    EXPECT_FALSE(foundation::fromRawValue<ActivityStatus>("FetchingContent"));
}

} // namespace
