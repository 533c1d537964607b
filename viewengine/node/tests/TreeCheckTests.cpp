// What the check of a page's tree tells a builder: why a text gives no tree (a syntax error with
// its line and column), and every value the lenient reading leaves out, with its node and key,
// while the tree itself reads as before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataCheck.h"

using vitrane::ui::checkViewDataTree;
using vitrane::ui::ViewData;

TEST(TreeCheck, NamesRefusalsAndLeftOutValuesAndReadsTheTreeAsTheDecoderDoes)
{
    const std::string button = "A1000000-0000-4000-8000-000000000003";
    const std::string sparkle = "A1000000-0000-4000-8000-000000000002";
    struct Case {
        const char* name;
        std::string text;
        // The refusal's parts; none: a tree.
        std::vector<std::string> refusal;
        // Each finding as "node: reason start".
        std::vector<std::string> findings;
    };
    const std::vector<Case> cases{
        {"a sound page",
            R"({"identifier": "A1000000-0000-4000-8000-000000000010", "viewType": "vstack", "views": [
                {"identifier": "A1000000-0000-4000-8000-000000000011", "viewType": "text", "content": "Hi"}]})",
            {}, {}},
        {"an empty file", " \n", {"no view tree"}, {}},
        {"a syntax error", "{\n  \"viewType\" : \"vstack\",\n  \"views\" : [ }\n",
            {"not valid JSON", "(at line 3, column 15)"}, {}},
        {"a cut-off file", "{\n  \"viewType\" : \"vstack\",\n", {"not valid JSON", "(at line 3, column 1)"}, {}},
        {"an unknown kind and an alert of the wrong shape",
            R"({"identifier": "A1000000-0000-4000-8000-000000000001", "viewType": "vstack", "views": [
                {"identifier": ")"
                + sparkle + R"(", "viewType": "sparkle"},
                {"identifier": ")"
                + button + R"(", "viewType": "button",
                 "alertInfo": {"titleViewData": {"identifier": "A1000000-0000-4000-8000-000000000004",
                   "viewType": "text"}, "messageViewData": [],
                   "primaryButtonViewData": [], "secondaryButtonViewData": [], "primaryActions": [],
                   "secondaryActions": []}}]})",
            {}, {sparkle + ": viewType", button + ": alertInfo.titleViewData"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = checkViewDataTree(c.text);
        const auto decoded = ViewData::decodeTree(c.text);
        if (c.refusal.empty()) {
            ASSERT_FALSE(check.refusal) << *check.refusal;
            ASSERT_TRUE(check.tree);
            ASSERT_TRUE(decoded.isSuccess());
            EXPECT_EQ(*check.tree, *decoded.value()) << "the check reads the tree as the decoder does";
        } else {
            ASSERT_TRUE(check.refusal);
            EXPECT_FALSE(check.tree);
            for (const auto& part : c.refusal)
                EXPECT_NE(check.refusal->find(part), std::string::npos) << *check.refusal;
        }
        std::vector<std::string> findings;
        for (const auto& finding : check.findings)
            findings.push_back(finding.node + ": " + finding.reason);
        ASSERT_EQ(findings.size(), c.findings.size()) << ::testing::PrintToString(findings);
        for (std::size_t i = 0; i < findings.size(); ++i)
            EXPECT_EQ(findings[i].rfind(c.findings[i], 0), 0u) << findings[i];
    }
    // The check leaves nothing behind: a later decoding reports nowhere.
    EXPECT_TRUE(ViewData::decodeTree(cases.back().text).isSuccess());
    EXPECT_TRUE(checkViewDataTree(cases.front().text).findings.empty());
}
