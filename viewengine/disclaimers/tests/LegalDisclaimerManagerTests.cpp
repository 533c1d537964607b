#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::ui;

namespace {

LegalDisclaimerSummary summary(
    const foundation::UUID& view, double x, double y, std::vector<std::string> tokens, bool isInACollection = false)
{
    LegalDisclaimerSummary made{view, isInACollection, {x, y}, {}};
    for (auto& token : tokens)
        made.tokens.push_back({token, "binding." + token});
    return made;
}

std::vector<std::string> tokenTexts(const LegalDisclaimerManager& manager)
{
    std::vector<std::string> texts;
    for (const auto& token : manager.allSortedDisclaimerTokens())
        texts.push_back(token.token);
    return texts;
}

// A manager of a small tree, with the announcements it posts counted.
class ManagerFixture : public testing::Test {
protected:
    std::shared_ptr<ViewData> root = std::make_shared<ViewData>();
    LegalDisclaimerManager manager{root};
    int posts = 0;
    platform::AnyCancellable observation = platform::NotificationCenter::defaultCenter().observe(
        LegalDisclaimerManager::legalDisclaimersUpdatedNotification(), {}, std::nullopt,
        [this](const platform::Notification& notification) {
            const auto* id = notification.object.get<foundation::UUID>();
            if (id && *id == manager.id())
                ++posts;
        });
    foundation::UUID a = foundation::UUID::random();
    foundation::UUID b = foundation::UUID::random();
    foundation::UUID c = foundation::UUID::random();
};

} // namespace

TEST_F(ManagerFixture, RegistrationCoversTheTreeAsUpperCaseIdentifierTexts)
{
    auto child = std::make_shared<ViewData>();
    auto grandchild = std::make_shared<ViewData>();
    child->setViews({grandchild});
    auto tree = std::make_shared<ViewData>();
    tree->setViews({child});
    LegalDisclaimerManager covering(tree);
    EXPECT_EQ(covering.allViewDataIDs().size(), 3u);
    EXPECT_TRUE(covering.containsViewDataID(*grandchild));
    const auto text = grandchild->identifier().uuidString();
    EXPECT_EQ(text.size(), 36u);
    EXPECT_TRUE(covering.allViewDataIDs().contains(text));
    for (const char ch : text)
        EXPECT_FALSE(ch >= 'a' && ch <= 'z') << text;
    // Only that text names the node, as in a dictionary keyed by it.
    std::string lower = text;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_FALSE(covering.allViewDataIDs().contains(lower));
    EXPECT_FALSE(covering.allViewDataIDs().contains(text.substr(1)));

    covering.unregisterViewDataIDs(*child);
    EXPECT_EQ(covering.allViewDataIDs().size(), 1u);
    covering.unregisterViewDataIDs(*child);
    EXPECT_TRUE(covering.containsViewDataID(*tree));

    EXPECT_EQ(manager.allViewDataIDs().size(), 1u);
    manager.reset();
    EXPECT_TRUE(manager.allViewDataIDs().empty());
    EXPECT_EQ(posts, 0);
}

TEST_F(ManagerFixture, TokensAreNumberedInReadingOrderInEachCallsLocale)
{
    manager.addDisclaimerSummary(summary(b, 0, 50, {"t2", "t3"}));
    manager.addDisclaimerSummary(summary(a, 10, 0, {"t1", "t2"}));
    EXPECT_EQ(tokenTexts(manager), (std::vector<std::string>{"t1", "t2", "t2", "t3"}));
    EXPECT_EQ(manager.numberOfDisclaimers(), 4u);
    EXPECT_EQ(manager.index("t2"), 1u);
    EXPECT_EQ(manager.index("t9"), std::nullopt);
    EXPECT_EQ(manager.superscriptNumber("t2", "en"), "<sup>2</sup>");
    EXPECT_EQ(manager.number("t3", "en"), "4");
    EXPECT_EQ(manager.number("t3", "ar-EG"), "\u0664");
    EXPECT_EQ(manager.number("t3", "en"), "4");
    EXPECT_EQ(manager.superscriptNumber("t9", "en"), std::nullopt);
    EXPECT_EQ(manager.formattedNumber(1233, "en_US"), "1234");
    EXPECT_EQ(
        manager.allTokenBindings(), (std::vector<std::string>{"binding.t1", "binding.t2", "binding.t2", "binding.t3"}));
    for (const std::ptrdiff_t position : {-1, 4, 5})
        EXPECT_EQ(manager.tokenBinding(position), std::nullopt) << position;
    EXPECT_EQ(manager.tokenBinding(3), "binding.t3");
    EXPECT_EQ(posts, 2);
}

TEST_F(ManagerFixture, OnlyAChangedFlatTokenListIsAnnounced)
{
    const auto top = summary(a, 0, 0, {"t1"});
    const auto middle = summary(b, 0, 10, {"t2"});
    manager.updateDisclaimers({middle, top});
    EXPECT_EQ(posts, 1);
    manager.updateDisclaimers({top, middle});
    EXPECT_EQ(posts, 1);

    // Moving down but staying above the other report: silent, yet stored.
    manager.addDisclaimerSummary(summary(a, 0, 5, {"t1"}));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(manager.sortedDisclaimers().front().location.y, 5);
    // Moving below it reorders the tokens.
    manager.addDisclaimerSummary(summary(a, 0, 20, {"t1"}));
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(tokenTexts(manager), (std::vector<std::string>{"t2", "t1"}));
    // New tokens of a view replace its earlier summary.
    manager.addDisclaimerSummary(summary(a, 0, 20, {"t3"}));
    EXPECT_EQ(tokenTexts(manager), (std::vector<std::string>{"t2", "t3"}));

    manager.reset();
    EXPECT_EQ(posts, 4);
    manager.reset();
    EXPECT_EQ(posts, 4);
}

TEST_F(ManagerFixture, ASharedTokenListKeepsTheEarliestReport)
{
    struct Case {
        const char* name;
        bool isInACollection;
        LegalDisclaimerSummary later;
        bool replaces;
    };
    const std::vector<Case> cases{
        {"collection, lower", true, summary(b, 0, 20, {"t"}, true), false},
        {"collection, higher", true, summary(b, 0, 5, {"t"}, true), true},
        {"collection, same row, left", true, summary(b, 5, 10, {"t"}, true), true},
        {"collection, same place", true, summary(b, 10, 10, {"t"}, true), true},
        {"collection, same row, right", true, summary(b, 15, 10, {"t"}, true), false},
        {"other view, lower", false, summary(b, 0, 20, {"t"}), false},
        {"other view, same row, right", false, summary(b, 15, 10, {"t"}), false},
        {"other view, higher", false, summary(b, 0, 5, {"t"}), true},
        {"other view, same place", false, summary(b, 10, 10, {"t"}), true},
        {"same view, lower", false, summary(a, 0, 20, {"t"}), true},
    };
    for (const auto& test : cases) {
        manager.updateDisclaimers({summary(a, 10, 10, {"t"}, test.isInACollection), summary(c, 0, 100, {"u"})});
        manager.addDisclaimerSummary(test.later);
        ASSERT_EQ(manager.sortedDisclaimers().size(), 2u) << test.name;
        const auto& kept = manager.sortedDisclaimers().front();
        EXPECT_EQ(kept.viewId, test.replaces ? test.later.viewId : a) << test.name;
        const platform::ui::Point earlierPlace{10, 10};
        EXPECT_EQ(kept.location, test.replaces ? test.later.location : earlierPlace) << test.name;
    }
}
