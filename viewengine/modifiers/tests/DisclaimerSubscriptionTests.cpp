#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/DisclaimerSubscription.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"

using namespace vitrane::ui;
using platform::ui::LayoutDirection;
using platform::ui::View;

namespace {

std::shared_ptr<ContentProvider> fixedProvider()
{
    return std::make_shared<testsupport::FixedContentProvider>(testsupport::FixedContent{});
}

std::shared_ptr<ViewData> textNode(TextTokens tokens = {})
{
    auto node = std::make_shared<ViewData>(ViewType::text);
    node->setTokens(std::move(tokens));
    return node;
}

// A text of fixed size that reports its tokens, named by `id` for its frame.
View markedText(const std::shared_ptr<ViewData>& node, std::vector<std::string> tokens, int id)
{
    return disclaimerSubscription(
        platform::ui::Text("marked").frame(80, 20).id(id), node, fixedProvider(), std::move(tokens));
}

// A page root: the store and layout direction for the whole page, the root's manager collecting.
View pageRoot(const View& content, const std::shared_ptr<CompositeSettings>& settings,
    const std::shared_ptr<LegalDisclaimerManager>& manager, LayoutDirection direction = LayoutDirection::leftToRight)
{
    return onDisclaimerSubscriptionFromChildren(content, manager)
        .environment<CompositeSettingsKey>(settings)
        .environment<platform::ui::LayoutDirectionKey>(direction);
}

std::vector<std::string> tokenTexts(const LegalDisclaimerManager& manager)
{
    std::vector<std::string> texts;
    for (const auto& token : manager.allSortedDisclaimerTokens())
        texts.push_back(token.token);
    return texts;
}

// Two text nodes on a page node, with the page's store and the manager that covers them.
struct TwoTextPage {
    TwoTextPage()
    {
        root->setViews({first, second});
        manager = settings->legalDisclaimerManager(root);
    }
    std::shared_ptr<ViewData> first = textNode();
    std::shared_ptr<ViewData> second = textNode();
    std::shared_ptr<ViewData> root = std::make_shared<ViewData>(ViewType::vstack);
    std::shared_ptr<CompositeSettings> settings = CompositeSettings::make();
    std::shared_ptr<LegalDisclaimerManager> manager;
};

} // namespace

TEST(DisclaimerSubscription, ATextWithoutTokensIsLeftAsItIs)
{
    const View text = platform::ui::Text("plain");
    EXPECT_EQ(disclaimerSubscription(text, textNode(), fixedProvider(), {}).description(), text.description());
    EXPECT_FALSE(DisclaimerSubscription(nullptr, textNode(), fixedProvider(), {}).isApplicable());
    EXPECT_EQ(onDisclaimerSubscriptionFromChildren(text, nullptr).description(), text.description());
}

TEST(DisclaimerSubscription, ARowIsNumberedAlongTheReadingDirection)
{
    for (const auto direction : {LayoutDirection::leftToRight, LayoutDirection::rightToLeft}) {
        const auto first = textNode({{"a", "binding.a"}});
        const auto second = textNode();
        const auto below = textNode({{"c", "binding.c"}});
        auto root = std::make_shared<ViewData>(ViewType::vstack);
        root->setViews({first, second, below});
        const auto settings = CompositeSettings::make();
        const auto manager = settings->legalDisclaimerManager(root);

        platform::ui::ViewHost host(
            pageRoot(
                platform::ui::VStack({platform::ui::HStack({markedText(first, {"a"}, 1), markedText(second, {"b"}, 2)}),
                    markedText(below, {"c"}, 3)}),
                settings, manager, direction),
            {400, 300});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));

        // Of the two in the row, the one whose left edge lies further right comes first in
        // right-to-left layout.
        const bool firstIsRight = host.frame(1)->origin.x > host.frame(2)->origin.x;
        const bool firstReadsFirst = (direction == LayoutDirection::rightToLeft) == firstIsRight;
        const std::vector<std::string> expected
            = firstReadsFirst ? std::vector<std::string>{"a", "b", "c"} : std::vector<std::string>{"b", "a", "c"};
        EXPECT_EQ(tokenTexts(*manager), expected);
        ASSERT_EQ(manager->sortedDisclaimers().size(), 3u);
        EXPECT_EQ(manager->sortedDisclaimers().back().location.y, host.frame(3)->origin.y - host.frame(1)->origin.y);
        EXPECT_EQ(manager->tokenBinding(*manager->index("b")), "");
        EXPECT_EQ(manager->tokenBinding(*manager->index("c")), "binding.c");
    }
}

TEST(DisclaimerSubscription, ADisappearingTextTakesItsTokensAlongUntilTheNextPass)
{
    const TwoTextPage twoTexts;
    const auto& upper = twoTexts.first;
    const auto& lower = twoTexts.second;
    const auto& settings = twoTexts.settings;
    const auto& manager = twoTexts.manager;
    std::vector<std::size_t> announcedCounts;
    const auto observation = platform::NotificationCenter::defaultCenter().observe(
        LegalDisclaimerManager::legalDisclaimersUpdatedNotification(), {}, std::nullopt,
        [&](const platform::Notification& notification) {
            if (const auto* id = notification.object.get<foundation::UUID>(); id && *id == manager->id())
                announcedCounts.push_back(manager->numberOfDisclaimers());
        });

    auto showUpper = std::make_shared<std::optional<platform::ui::State<bool>>>();
    const View page = testsupport::ui::bodyView([=](platform::ui::BodyContext& context) {
        auto shown = context.state<bool>(true);
        *showUpper = shown;
        std::vector<View> texts;
        if (*shown)
            texts.push_back(markedText(upper, {"x"}, 1));
        texts.push_back(markedText(lower, {"x"}, 2));
        return pageRoot(platform::ui::VStack(texts), settings, manager);
    });
    platform::ui::ViewHost host(page, {400, 300});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    ASSERT_EQ(manager->sortedDisclaimers().size(), 1u);
    EXPECT_EQ(manager->sortedDisclaimers().front().viewId, upper->identifier());

    (*showUpper)->set(false);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return manager->numberOfDisclaimers() == 1; }));
    EXPECT_EQ(manager->sortedDisclaimers().front().viewId, lower->identifier());
    EXPECT_EQ(announcedCounts, (std::vector<std::size_t>{1, 0, 1}));
}

namespace {

DisclaimerReports report(int y)
{
    DisclaimerSubscriptionPreferenceData record;
    record.id = foundation::UUID::random();
    record.bounds = {{0, static_cast<double>(y)}, {10, 10}};
    return DisclaimerReports(record);
}

DisclaimerReports merged(std::vector<DisclaimerReports> parts)
{
    DisclaimerReports all;
    for (const auto& part : parts)
        all.merge(part);
    return all;
}

} // namespace

TEST(DisclaimerReports, MapsAreEqualWhenTheyHoldTheSameReports)
{
    const auto a = report(1), b = report(2), c = report(3);
    DisclaimerReports ab = a;
    ab.merge(b);
    DisclaimerReports bc = b;
    bc.merge(c);
    struct Case {
        const char* name;
        DisclaimerReports left;
        DisclaimerReports right;
        bool equal;
    };
    const Case cases[] = {
        {"nothing", {}, merged({{}, {}}), true},
        {"nothing added", a, merged({{}, a, {}}), true},
        {"grouped apart", merged({ab, c}), merged({a, bc}), true},
        {"another order", merged({a, b, c}), merged({c, a, b}), true},
        {"one more", ab, merged({a, b, c}), false},
        {"the same record reported again", merged({a, b}), merged({a, report(2)}), false},
        {"one changed deep inside", merged({merged({a, b}), c}), merged({merged({a, report(2)}), c}), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.left == test.right, test.equal);
        EXPECT_EQ(test.right == test.left, test.equal);
    }

    const auto all = merged({c, a, b});
    ASSERT_EQ(all.size(), 3u);
    const auto& entries = all.entries();
    EXPECT_TRUE(std::is_sorted(
        entries.begin(), entries.end(), [](const auto* x, const auto* y) { return x->first < y->first; }));
    std::vector<double> places;
    for (const auto* entry : entries)
        places.push_back(entry->second.bounds.origin.y);
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<double>{1, 2, 3}));
}

// A stack of many siblings joins its reports one after another: reading, comparing and letting go
// of such a long chain must not go deeper on the stack with every report.
TEST(DisclaimerReports, ALongChainIsReadComparedAndReleased)
{
    constexpr int count = 50000;
    auto chain = std::make_unique<DisclaimerReports>();
    for (int i = 0; i < count; ++i)
        chain->merge(report(i));
    DisclaimerReports copy = *chain;
    copy.merge(report(count));
    EXPECT_FALSE(copy == *chain);
    EXPECT_EQ(chain->entries().size(), static_cast<std::size_t>(count));
    chain.reset();
    EXPECT_EQ(copy.size(), static_cast<std::size_t>(count) + 1);
}

// The page's reports stay right when a view deep inside moves: the moved text reports its new
// place, the others keep theirs.
TEST(DisclaimerSubscription, ADeepMoveReportsTheNewPlace)
{
    const TwoTextPage texts;
    const auto top = texts.first, deep = texts.second;
    const auto& manager = texts.manager;
    auto gap = std::make_shared<std::optional<platform::ui::State<double>>>();
    const View page = testsupport::ui::bodyView([=](platform::ui::BodyContext& context) {
        auto height = context.state<double>(10.0);
        *gap = height;
        return pageRoot(platform::ui::VStack({markedText(top, {"t"}, 1),
                            platform::ui::HStack({platform::ui::VStack(
                                {View(platform::ui::Color::gray()).frame(20, *height), markedText(deep, {"d"}, 2)})})}),
            texts.settings, manager);
    });
    platform::ui::ViewHost host(page, {400, 300});
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    auto placeOf = [&](const std::shared_ptr<ViewData>& node) {
        for (const auto& summary : manager->sortedDisclaimers())
            if (summary.viewId == node->identifier())
                return std::optional<double>(summary.location.y);
        return std::optional<double>();
    };
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return placeOf(deep).has_value(); }));
    const double deepBefore = *placeOf(deep);
    const double topBefore = *placeOf(top);

    (*gap)->set(60);
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return placeOf(deep) == deepBefore + 50; }));
    EXPECT_EQ(placeOf(top), topBefore);
    EXPECT_EQ(manager->numberOfDisclaimers(), 2u);
}

TEST(OnDisclaimerChange, RunsForTheAnnouncementsOfManagersCoveringTheNode)
{
    // The inner root lies inside the outer root's tree: its text is covered by both managers.
    const auto outerText = textNode();
    const auto innerText = textNode();
    const auto quietText = textNode();
    auto inner = std::make_shared<ViewData>(ViewType::vstack);
    inner->setViews({innerText});
    auto outer = std::make_shared<ViewData>(ViewType::vstack);
    outer->setViews({outerText, quietText, inner});
    const auto settings = CompositeSettings::make();
    const auto outerManager = settings->legalDisclaimerManager(outer);
    const auto innerManager = settings->legalDisclaimerManager(inner);

    std::map<std::string, int> performed;
    auto watching = [&](const std::shared_ptr<ViewData>& node, const std::string& name, bool subscribe) {
        return onDisclaimerChange(
            platform::ui::Text(name), node, [subscribe] { return subscribe; },
            [&performed, name] { ++performed[name]; });
    };
    platform::ui::ViewHost host(platform::ui::VStack(
        {watching(outerText, "outer", true), watching(innerText, "inner", true), watching(quietText, "quiet", false)})
                                    .environment<CompositeSettingsKey>(settings));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));

    const LegalDisclaimerSummary report{foundation::UUID::random(), false, {0, 0}, {{"t", ""}}};
    struct Step {
        std::shared_ptr<LegalDisclaimerManager> manager;
        std::map<std::string, int> expected;
    };
    const std::vector<Step> steps{
        Step{innerManager, {{"inner", 1}}},
        Step{outerManager, {{"inner", 2}, {"outer", 1}}},
    };
    for (const auto& step : steps) {
        step.manager->updateDisclaimers({report});
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(performed, step.expected);
    }
}

TEST(OnDisclaimerSubscriptionFromChildren, AReleasedPageLeavesNeitherItsManagerNorItsTree)
{
    auto root = std::make_shared<ViewData>(ViewType::vstack);
    auto text = textNode();
    root->setViews({text});
    const std::weak_ptr<ViewData> tree = root;
    const auto rootId = root->identifier();
    auto settings = CompositeSettings::make();
    std::weak_ptr<LegalDisclaimerManager> manager = settings->legalDisclaimerManager(root);
    {
        platform::ui::ViewHost host(
            pageRoot(platform::ui::VStack({markedText(text, {"t"}, 1)}), settings, manager.lock()));
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
        EXPECT_EQ(manager.lock()->numberOfDisclaimers(), 1u);
    }
    root.reset();
    text.reset();
    settings.reset();
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return tree.expired(); }));
    EXPECT_TRUE(manager.expired());
    EXPECT_FALSE(CompositeSettings::legalDisclaimerManagers().contains(rootId));
}

TEST(OnDisclaimerSubscriptionFromChildren, TapsReachTheViewsOfThePage)
{
    auto root = std::make_shared<ViewData>(ViewType::vstack);
    auto settings = CompositeSettings::make();
    int taps = 0;
    platform::ui::ViewHost host(
        pageRoot(View(platform::ui::Color::red()).frame(100, 100).id("target").onTapGesture([&] { ++taps; }), settings,
            settings->legalDisclaimerManager(root)));
    EXPECT_TRUE(testsupport::ui::tapAt(host, testsupport::ui::centerOf(*host.frame("target"))));
    EXPECT_EQ(taps, 1);
}
