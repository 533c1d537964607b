#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "content/offers/OffersDisplayView.h"
#include "content/offers/tests/OfferViewTestSupport.h"
#include "content/support/LaunchArguments.h"
#include "platform/time/Clock.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"

using namespace offerviewtest;

namespace {

// A display node: a grey header (100 x 20), a green in-full card, a blue monthly card (each
// 120 x 40, a plain block inside) and a red no-offer message, each with a frame id.
NodePtr displayNode(std::size_t children = 4, const std::string& extra = "")
{
    const std::vector<std::string> all{block("header", "888888", 100, 20), block("inFull", "00FF00", 120, 40),
        block("monthly", "0000FF", 120, 40), block("noOffer", "FF0000", 100, 20)};
    return testsupport::decodedNode(testsupport::nodeJson("custom",
        R"("content": "offersDisplay", "viewId": "display", "spacing": 5)" + (extra.empty() ? "" : ", " + extra),
        std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(children))));
}

// The item identifiers shown, in order from the top (headers, cards and the message).
std::vector<std::string> shownItems(const OfferPage& page)
{
    std::vector<std::pair<double, std::string>> items;
    for (const auto& [viewId, frame] : page.host->frames()) {
        auto text = viewId.description();
        text = text.size() > 1 ? text.substr(1, text.size() - 2) : text;
        if (text.rfind("G", 0) == 0 || text.find("-$") != std::string::npos || text == "noOfferMessage")
            items.emplace_back(frame.minY(), text);
    }
    std::sort(items.begin(), items.end());
    std::vector<std::string> ids;
    for (const auto& [y, id] : items)
        ids.push_back(id);
    return ids;
}

struct LaunchArgumentsScope {
    explicit LaunchArgumentsScope(std::vector<std::string> arguments)
        : saved(LaunchArguments::arguments())
    {
        LaunchArguments::capture(std::move(arguments));
    }
    ~LaunchArgumentsScope() { LaunchArguments::capture(saved); }
    std::vector<std::string> saved;
};

} // namespace

TEST(OffersDisplayView, ShowsNothingOrTheNoOfferMessageWithoutPlans)
{
    offertest::OfferPackage world(groupedContent(), {offertest::product("OT", "Y")});
    OfferPage page(world);
    page.show({displayNode()});
    EXPECT_TRUE(shownItems(page).empty());
    EXPECT_TRUE(page.frames("noOffer").empty());

    world.manager()->setSelectedTradeInIdentifier("T9");
    page.pump();
    EXPECT_EQ(shownItems(page), std::vector<std::string>{"noOfferMessage"});
    EXPECT_EQ(page.frames("noOffer").size(), 1u);
}

TEST(OffersDisplayView, HeadersShowOnlyWithTheLocaleFlagAndCardsCarryThePlanAndTheKey)
{
    for (const bool groupNames : {true, false}) {
        auto content = groupedContent();
        content.config.flags.showOfferGroupNames = groupNames;
        content.config.flags.defaultToMonthlyOffers = false;
        offertest::OfferPackage world(content, {hero});
        world.manager()->setSelectedCapacity("128GB");
        OfferPage page(world);
        page.show({displayNode()});
        const auto items = shownItems(page);
        const std::regex key(R"(-[0-9]+-128GB-payInFull-)");
        ASSERT_EQ(items.size(), groupNames ? 4u : 2u) << groupNames;
        std::vector<std::string> expected = groupNames
            ? std::vector<std::string>{"G1", "A-$A-1-2-0", "G2", "B-$B-1-3-0"}
            : std::vector<std::string>{"A-$A-1-2-0", "B-$B-1-3-0"};
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].substr(0, expected[i].size()), expected[i]) << items[i];
            EXPECT_TRUE(std::regex_match(items[i].substr(expected[i].size()), key)) << items[i];
        }
        // Stacked with the node's spacing; rendered from the templates.
        const auto cards = page.frames("inFull");
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_EQ(page.frames("header").size(), groupNames ? 2u : 0u);
        EXPECT_TRUE(testsupport::ui::sameColor(page.colourAt(cards[0]), green));
        EXPECT_TRUE(testsupport::ui::sameColor(page.colourAt(cards[1]), green));
        if (groupNames) {
            const auto headers = page.frames("header");
            EXPECT_DOUBLE_EQ(cards[0].minY() - headers[0].maxY(), 5);
            EXPECT_TRUE(testsupport::ui::sameColor(
                page.colourAt(headers[0]), pui::Color{0x88 / 255.0, 0x88 / 255.0, 0x88 / 255.0, 1}));
        }
    }
}

TEST(OffersDisplayView, APlanRecordedAsMonthlyUsesTheMonthlyTemplateUnderPayInFull)
{
    // Shown together, the monthly plan M is recorded as monthly while pay in full stays selected.
    auto content = groupedContent();
    content.config.flags.showMonthlyAndInFullOfferSeparately = false;
    content.config.flags.defaultToMonthlyOffers = false;
    offertest::OfferPackage world(content, {hero});
    const auto manager = world.manager();
    manager->setSelectedCapacity("128GB");
    OfferPage page(world);
    page.show({displayNode()});
    EXPECT_EQ(manager->selectedPaymentType().get(), PaymentType::payInFull);
    EXPECT_EQ(manager->offerPaymentTypeCache().at("M"), PaymentType::payMonthly);
    EXPECT_EQ(page.frames("inFull").size(), 2u);
    const auto monthly = page.frames("monthly");
    ASSERT_EQ(monthly.size(), 1u);
    EXPECT_TRUE(testsupport::ui::sameColor(page.colourAt(monthly[0]), blue));
}

TEST(OffersDisplayView, EveryChangeGivesEveryCardANewIdentityAndAFreshRegisteredCopy)
{
    auto content = groupedContent();
    content.config.flags.showOfferGroupNames = false;
    content.config.flags.defaultToMonthlyOffers = false;
    offertest::OfferPackage world(content, {hero});
    OfferPage page(world);
    const auto node = displayNode();
    page.show({node});
    // The page's disclaimers cover the page as it was; the copies register themselves.
    const auto disclaimers = page.settings->legalDisclaimerManager(page.root);
    const auto covered = disclaimers->allViewDataIDs().size();
    EXPECT_TRUE(shownItems(page).empty()) << "no capacity chosen yet";
    world.manager()->setSelectedCapacity("128GB");
    page.pump();
    const auto before = shownItems(page);
    ASSERT_EQ(before.size(), 2u);
    // Two cards of one template: two nodes each (the stack and its block), none shared.
    EXPECT_EQ(disclaimers->allViewDataIDs().size(), covered + 4);
    for (const auto& child : node->views())
        EXPECT_EQ(disclaimers->allViewDataIDs().count(child->identifier().uuidString()), 1u) << "the templates stay";

    // Re-rendering without a change reuses the copies.
    node->setSpacing(6);
    page.pump();
    EXPECT_EQ(shownItems(page), before);
    EXPECT_EQ(disclaimers->allViewDataIDs().size(), covered + 4);

    world.manager()->setSelectedTradeInIdentifier(std::nullopt);
    page.pump();
    const auto after = shownItems(page);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_NE(after[i], before[i]);
    EXPECT_EQ(disclaimers->allViewDataIDs().size(), covered + 8);
}

TEST(OffersDisplayView, ANodeOfThreeChildrenGetsTheNoOfferMessage)
{
    offertest::OfferPackage world(groupedContent(), {hero});
    OfferPage page(world);
    const auto node = displayNode(3);
    page.show({node});
    ASSERT_EQ(node->views().size(), 4u);
    const auto& message = node->views()[3];
    EXPECT_EQ(message->name(), "No Offer Template");
    EXPECT_EQ(message->viewType(), vitrane::ui::ViewType::vstack);
    EXPECT_TRUE(message->isAutoGenerated());
    // The template has four, the root is not auto-generated.
    const auto made = OffersDisplayView::templateViewData();
    EXPECT_EQ(made->content(), "offersDisplay");
    EXPECT_FALSE(made->isAutoGenerated());
    std::vector<std::string> names;
    for (const auto& child : made->views()) {
        names.push_back(child->name());
        EXPECT_TRUE(child->isAutoGenerated());
    }
    EXPECT_EQ(names,
        (std::vector<std::string>{"Header", "In-Full Offer Template", "Monthly Offer Template", "No Offer Template"}));
}

TEST(OffersDisplayView, CardsAreNamedOfferCardsOnlyUnderTheTestArgumentWithACascade)
{
    struct Case {
        std::vector<std::string> arguments;
        bool cascade;
        bool named;
    };
    const Case cases[] = {{{"vitrane", "setupForPackageCanLoadUITest"}, true, true},
        {{"vitrane", "setupForPackageCanLoadUITest"}, false, false},
        {{"vitrane", "-setupForPackageCanLoadUITest"}, true, false}, {{"vitrane"}, true, false}};
    for (const auto& test : cases) {
        LaunchArgumentsScope arguments(test.arguments);
        platform::ScopedClock clock(testsupport::ui::manualClock());
        auto content = groupedContent();
        content.config.flags.defaultToMonthlyOffers = false;
        offertest::OfferPackage world(content, {hero});
        world.manager()->setSelectedCapacity("128GB");
        OfferPage page(world);
        page.show({displayNode(
            4, std::string(R"("cascadeAnimationInfo": {"isEnabled": )") + (test.cascade ? "true" : "false") + "}")});
        // The cards come in one after another.
        for (int step = 0; step < 20; ++step)
            testsupport::ui::advanceClock(*page.host, std::chrono::milliseconds(100));
        page.pump();
        const auto tree = page.host->accessibilityTree();
        std::size_t named = 0;
        std::function<void(const pui::AccessibilityNode&)> count = [&](const pui::AccessibilityNode& node) {
            named += node.identifier == "OfferCards";
            for (const auto& child : node.children)
                count(child);
        };
        count(tree);
        EXPECT_EQ(named, test.named ? 2u : 0u) << test.arguments.back() << " " << test.cascade << "\n"
                                               << tree.description();
    }
}
