#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/offers/OffersFilterView.h"
#include "content/offers/tests/OfferViewTestSupport.h"
#include "viewengine/node/GeneralData.h"

using namespace offerviewtest;

namespace {

// A filter node: per section a header ("<s>.header", 100 x 20), a selected (green) and a
// not-selected (red) look, 50 x 30, with frame ids "<s>.selected" and "<s>.unselected".
NodePtr filterNode(const std::string& settings = "", const std::string& extra = "")
{
    std::vector<std::string> sections;
    for (const char* section : {"trade", "pay", "cap"}) {
        const std::string s(section);
        sections.push_back(testsupport::nodeJson("hstack", "",
            {block(s + ".header", "CCCCCC", 100, 20), block(s + ".selected", "00FF00"),
                block(s + ".unselected", "FF0000")}));
    }
    auto node = testsupport::decodedNode(testsupport::nodeJson(
        "custom", R"("content": "offersFilter", "viewId": "filter")" + (extra.empty() ? "" : ", " + extra), sections));
    if (!settings.empty())
        node->setGeneralData({settings.begin(), settings.end()});
    return node;
}

const std::string capacityEvents = R"("userEvents": [
    {"eventTrigger": "selectedCapacityOption", "eventName": "cap <storageoption> of <storageoption>"},
    {"eventTrigger": "selectedCapacityOption", "eventName": "second"},
    {"eventTrigger": "selectedPayMonthlyOption", "eventName": "monthly"}])";

} // namespace

TEST(OffersFilterView, WithoutSettingsRowsSpaceItemsByEightWithoutPaddingAndRunNoActions)
{
    offertest::OfferPackage world(groupedContent(), {hero});
    OfferPage page(world);
    page.show({filterNode()});
    // Storage: 128GB selected, 256GB not; eight points apart, the row's stack as high as a cell.
    const auto selected = page.frames("cap.selected");
    const auto unselected = page.frames("cap.unselected");
    ASSERT_EQ(selected.size(), 1u);
    ASSERT_EQ(unselected.size(), 1u);
    EXPECT_DOUBLE_EQ(unselected[0].minX() - selected[0].maxX(), 8);
    const auto header = page.frames("cap.header");
    ASSERT_EQ(header.size(), 1u);
    EXPECT_DOUBLE_EQ(selected[0].minY(), header[0].maxY()) << "no padding above the row's stack";
    EXPECT_TRUE(page.ran("nothing") == false && page.settings->stateProperties.empty());
    EXPECT_EQ(page.host->description().find("Image"), std::string::npos) << "no clear button without a device";
    // Rendered: the selected option green, the other red.
    EXPECT_TRUE(testsupport::ui::sameColor(page.colourAt(selected[0]), green));
    EXPECT_TRUE(testsupport::ui::sameColor(page.colourAt(unselected[0]), red));

    // With a device, its look and the default clear button over it.
    world.manager()->setSelectedTradeInIdentifier("T1");
    page.pump();
    EXPECT_EQ(page.frames("trade.selected").size(), 1u);
    EXPECT_NE(page.host->description().find("xmark.circle"), std::string::npos);
    EXPECT_TRUE(page.settings->stateProperties.empty());
}

TEST(OffersFilterView, RowsShowByTradeInSupportPaymentOptionsAndTheLocaleFlag)
{
    struct Case {
        const char* what;
        std::optional<Product> product;
        bool separateFlag;
        bool tradeIn;
        bool payment;
    };
    const Case cases[] = {
        {"phone with both payment types", hero, true, true, true},
        {"the locale keeps payment types together", hero, false, true, false},
        {"one payment type and no trade-ins", offertest::product("PH", "X1-256"), true, false, false},
        // The manager supports trade-ins until a product says otherwise.
        {"no product", std::nullopt, true, true, false},
    };
    for (const auto& test : cases) {
        auto content = groupedContent();
        content.config.flags.showMonthlyAndInFullOfferSeparately = test.separateFlag;
        // The 256GB variant as a product of its own: one in-full plan, no trade-ins.
        content.offerLookups->push_back({"PH", "X1-256", "256", "256GB"});
        content.offers->push_back(offertest::offers(
            "PH.X1-256.256", offertest::offer(std::nullopt, std::nullopt, {offertest::plan("C", 990, 1, "G1", 2)})));
        offertest::OfferPackage world(
            content, test.product ? std::vector<Product>{*test.product} : std::vector<Product>{});
        OfferPage page(world);
        page.show({filterNode()});
        EXPECT_EQ(page.frames("trade.header").size(), test.tradeIn ? 1u : 0u) << test.what;
        EXPECT_EQ(page.frames("pay.header").size(), test.payment ? 1u : 0u) << test.what;
        // The storage row always shows, empty too.
        EXPECT_EQ(page.frames("cap.header").size(), 1u) << test.what;
    }
}

TEST(OffersFilterView, AppearingPutsChoicesThatAreNoOptionsOntoTheFirstOption)
{
    offertest::OfferPackage world(groupedContent(), {offertest::product("OT", "Y")});
    auto content = groupedContent();
    content.offerLookups->push_back({"PH", "X1-256", "256", "256GB"});
    content.offers->push_back(offertest::offers(
        "PH.X1-256.256", offertest::offer(std::nullopt, std::nullopt, {offertest::plan("C", 990, 1, "G1", 2)})));
    {
        offertest::OfferPackage single(content, {offertest::product("PH", "X1-256")});
        const auto manager = single.manager();
        manager->setSelectedPaymentType(PaymentType::payMonthly);
        manager->setSelectedCapacity("1TB");
        ASSERT_EQ(manager->paymentTypeOptions().get(), std::vector<PaymentType>{PaymentType::payInFull});
        OfferPage page(single);
        page.show({filterNode()});
        EXPECT_EQ(manager->selectedPaymentType().get(), PaymentType::payInFull);
        EXPECT_EQ(manager->selectedCapacity().get(), "256GB");
    }
    // No options at all: pay in full and no capacity.
    const auto manager = world.manager();
    manager->setSelectedPaymentType(PaymentType::payMonthly);
    manager->setSelectedCapacity("1TB");
    OfferPage page(world);
    page.show({filterNode()});
    EXPECT_EQ(manager->selectedPaymentType().get(), PaymentType::payInFull);
    EXPECT_EQ(manager->selectedCapacity().get(), "");
}

TEST(OffersFilterView, ATapChoosesThenRunsTheActionsThenTracksTheEvent)
{
    offertest::OfferPackage world(groupedContent(), {hero});
    const auto manager = world.manager();
    manager->setSelectedPaymentType(PaymentType::payInFull);
    OfferPage page(world);
    page.show({filterNode(R"({"onPayMonthlySelectedActions": [{"action": "setData", "key": "monthly"}],
        "onCapacitySelectionChangedActions": [{"action": "setData", "key": "capacity"}]})",
        capacityEvents)});
    std::vector<std::string> seenAtTrack;
    page.tracker->onTrack = [&] {
        seenAtTrack.push_back(std::string(foundation::rawValue(manager->selectedPaymentType().get())) + "/"
            + manager->selectedCapacity().get() + "/" + (page.ran("monthly") ? "m" : "")
            + (page.ran("capacity") ? "c" : ""));
    };

    // The selected options take no tap.
    ASSERT_EQ(page.frames("pay.selected").size(), 1u);
    page.tap(page.frames("pay.selected")[0]);
    page.tap(page.frames("cap.selected")[0]);
    EXPECT_TRUE(page.tracker->names.empty());
    EXPECT_TRUE(page.settings->stateProperties.empty());

    // Pay monthly comes first in the row.
    ASSERT_EQ(page.frames("pay.unselected").size(), 1u);
    EXPECT_LT(page.frames("pay.unselected")[0].minX(), page.frames("pay.selected")[0].minX());
    page.tap(page.frames("pay.unselected")[0]);
    EXPECT_EQ(manager->selectedPaymentType().get(), PaymentType::payMonthly);
    EXPECT_EQ(page.tracker->names, std::vector<std::string>{"monthly"});
    EXPECT_EQ(seenAtTrack, std::vector<std::string>{"payMonthly/128GB/m"});

    // The capacity event names the tapped capacity in every place; the node's event stays.
    ASSERT_EQ(page.frames("cap.unselected").size(), 1u);
    page.tap(page.frames("cap.unselected")[0]);
    EXPECT_EQ(manager->selectedCapacity().get(), "256GB");
    EXPECT_EQ(page.tracker->names.back(), "cap 256GB of 256GB");
    EXPECT_EQ(seenAtTrack.back(), "payMonthly/256GB/mc");
    EXPECT_EQ(page.root->views()[0]->userEvents()[0].eventName(), "cap <storageoption> of <storageoption>");
}

TEST(OffersFilterView, ClearingTheTradeInKeepsItsCapacity)
{
    offertest::OfferPackage world(groupedContent(), {hero});
    const auto manager = world.manager();
    OfferPage page(world);
    page.show({filterNode("", R"("accessibilityInfo": {"accessibilityLabel": "plain"})")});
    manager->setSelectedTradeInIdentifier("T1");
    manager->setSelectedTradeInCapacity("64GB");
    page.pump();
    EXPECT_TRUE(page.host->frame(pui::ViewId("T1-64GB")));
    const auto button = findElement(
        page.host->accessibilityTree(), [](const auto& node) { return node.role == pui::AccessibilityRole::button; });
    ASSERT_TRUE(button) << page.host->accessibilityTree().description();
    // The node's label, bound through the filter's provider; no hint gives an empty one.
    EXPECT_EQ(button->label, "x");
    EXPECT_EQ(button->hint, "");
    EXPECT_TRUE(page.tap(button->frame)) << button->frame.description() << testsupport::ui::framesById(*page.host);
    EXPECT_EQ(manager->selectedTradeInIdentifier().get(), std::nullopt);
    EXPECT_EQ(manager->selectedTradeInCapacity().get(), "64GB");
    EXPECT_TRUE(page.host->frame(pui::ViewId("-64GB")));
    EXPECT_EQ(page.frames("trade.unselected").size(), 1u);
}

TEST(OffersFilterView, TheTemplateHoldsThreeSectionsOfThreeAutoGeneratedLooks)
{
    const auto root = OffersFilterView::templateViewData();
    EXPECT_EQ(root->content(), "offersFilter");
    EXPECT_FALSE(root->isAutoGenerated());
    EXPECT_EQ(vitrane::ui::decodedGeneralData<OffersFilterData>(*root), OffersFilterData::defaultValue());
    const std::string settings(root->generalData().begin(), root->generalData().end());
    EXPECT_EQ(settings.substr(0, 4), "{\n  ");
    ASSERT_EQ(root->views().size(), 3u);
    const char* sections[] = {"Trade-In Options", "Payment Type Options", "Storage Options"};
    for (std::size_t s = 0; s < 3; ++s) {
        const auto& section = root->views()[s];
        EXPECT_EQ(section->name(), sections[s]);
        EXPECT_EQ(section->viewType(), vitrane::ui::ViewType::hstack);
        EXPECT_TRUE(section->isAutoGenerated());
        ASSERT_EQ(section->views().size(), 3u);
        const char* items[] = {"Header", "Selected", "Not Selected"};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(section->views()[i]->name(), items[i]);
            EXPECT_EQ(section->views()[i]->viewType(), vitrane::ui::ViewType::vstack);
            EXPECT_TRUE(section->views()[i]->isAutoGenerated());
        }
    }
}

TEST(OffersFilterView, AVariationOfTheClearButtonsWeightAloneKeepsTheBaseSize)
{
    offertest::OfferPackage world(groupedContent(), {hero});
    world.manager()->setSelectedTradeInIdentifier("T1");
    OfferPage page(world);
    auto node = filterNode(R"({"clearButtonFont": {"fontSize": 30}})",
        R"("variations": [)" + testsupport::variationJson(true, R"({"viewType": "custom"})") + "]");
    const std::string bold = R"({"clearButtonFont": {"fontWeight": "bold"}})";
    ASSERT_EQ(node->variations().size(), 1u);
    node->variations()[0].data->setGeneralData({bold.begin(), bold.end()});
    page.show({node});
    const auto description = page.host->description();
    EXPECT_NE(description.find(pui::Font::system(30, pui::FontWeight::bold).description()), std::string::npos)
        << description;
}
