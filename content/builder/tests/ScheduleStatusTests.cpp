#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/model/ScheduleStatus.h"

using vitrane::core::ScheduleStatus;

TEST(ScheduleStatusOrder, SortsByRankAndListsInDeclarationOrder)
{
    std::vector<ScheduleStatus> statuses{ScheduleStatus::cancelled, ScheduleStatus::live, ScheduleStatus::scheduled};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses,
        (std::vector<ScheduleStatus>{ScheduleStatus::scheduled, ScheduleStatus::live, ScheduleStatus::cancelled}));

    const auto all = foundation::allCases<ScheduleStatus>();
    EXPECT_EQ(std::vector<ScheduleStatus>(all.begin(), all.end()),
        (std::vector<ScheduleStatus>{ScheduleStatus::live, ScheduleStatus::scheduled, ScheduleStatus::cancelled}));

    // The four comparisons, each against the ranks.
    EXPECT_TRUE(ScheduleStatus::scheduled < ScheduleStatus::live);
    EXPECT_FALSE(ScheduleStatus::live < ScheduleStatus::scheduled);
    EXPECT_TRUE(ScheduleStatus::live <= ScheduleStatus::live);
    EXPECT_FALSE(ScheduleStatus::cancelled <= ScheduleStatus::live);
    EXPECT_TRUE(ScheduleStatus::cancelled > ScheduleStatus::live);
    EXPECT_FALSE(ScheduleStatus::scheduled > ScheduleStatus::live);
    EXPECT_TRUE(ScheduleStatus::live >= ScheduleStatus::scheduled);
    EXPECT_FALSE(ScheduleStatus::scheduled >= ScheduleStatus::cancelled);
}

TEST(ScheduleStatusRawValues, AcceptsExactlyTheUpperCaseTexts)
{
    struct Case {
        const char* text;
        std::optional<ScheduleStatus> status;
    };
    const Case cases[] = {{"LIVE", ScheduleStatus::live}, {"SCHEDULED", ScheduleStatus::scheduled},
        {"CANCELLED", ScheduleStatus::cancelled}, {"live", std::nullopt}, {"Live", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(foundation::fromRawValue<ScheduleStatus>(c.text), c.status);
        if (c.status) {
            EXPECT_EQ(debugDescription(*c.status), c.text);
        }
    }
}
