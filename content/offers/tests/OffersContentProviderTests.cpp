#include <gtest/gtest.h>

#include "content/offers/OffersContentProvider.h"
#include "content/offers/tests/OfferTestContent.h"
#include "platform/ui/description/View.h"
#include "viewengine/node/ViewData.h"

using namespace offertest;

namespace {

using Case = OffersContentEntry::Case;
using vitrane::ui::ViewData;

ContentDataEntry textEntry(const std::string& identifier, std::optional<std::string> value, std::string title = "")
{
    return ContentDataEntry(
        "public.plain-text", title.empty() ? identifier : title, identifier, std::move(value), "", false);
}

// One capacity item: its sub-entries by title (a missing value stays absent).
ContentDataEntry capacityItem(
    const std::string& identifier, const std::vector<std::pair<std::string, std::optional<std::string>>>& fields)
{
    ContentDataEntry item("public.collectionItem", identifier, identifier, std::nullopt, "", false);
    std::vector<ContentDataEntry> entries;
    for (const auto& [title, value] : fields)
        entries.push_back(textEntry(identifier + "." + title, value, title));
    item.collectionItemEntries = std::move(entries);
    return item;
}

// The phone content with labels, a capacity collection, trade-in devices and their dictionaries,
// a monthly plan with a full price and offer-specific keys, two of which match one search.
ContentData offersContent()
{
    auto content = phoneContent();
    content.config.flags.showMonthlyAndInFullOfferSeparately = false;
    auto& noTradeIn = content.offers->front().offerWithNoTradeIn;
    noTradeIn.payMonthlyPlans.front().displayFullPrice = "$960";
    noTradeIn.payMonthlyPlans.front().installments = 24;
    noTradeIn.payInFullPlans.push_back(plan("F128b", 950, 3));

    auto capacities = ContentDataEntry("public.collection", "capacities", "PH.X1.capacities", std::nullopt, "", false);
    capacities.collection = std::vector<ContentDataEntry>{
        capacityItem("cap1", {{"title", "128GB"}, {"value", "128 gigabytes"}, {"accessibilityText", "one two eight"}}),
        capacityItem("cap2", {{"title", std::nullopt}, {"value", "no title"}}),
        capacityItem("cap3", {{"title", "256GB"}}),
        capacityItem("cap4", {{"title", "256gb"}, {"value", "second 256"}, {"accessibilityText", "two five six"}})};

    ContentDataDictionary keys;
    keys.identifier = "keys";
    keys.entries = std::vector<ContentDataEntry>{textEntry("labels.inFull", "Pay in full"),
        textEntry("labels.monthly", "Monthly"), capacities, textEntry("z.$$F128$$footnote", "z note"),
        textEntry("a.$$F128$$footnote", "a note"), textEntry("b.$$M128$$footnote", "m note"),
        textEntry("$$F128b$$", "marker"), textEntry("h.$$Group A$$title", "group title")};
    ContentDataDictionary defaultDevice;
    defaultDevice.identifier = "D";
    defaultDevice.value = "Old phone";
    defaultDevice.entries = std::vector<ContentDataEntry>{textEntry("D.title", "Old phone title")};
    ContentDataDictionary brellan;
    brellan.identifier = "T1";
    brellan.entries = std::vector<ContentDataEntry>{textEntry("T1.other", "elsewhere")};
    auto dictionaries = content.contentDataDictionaries;
    dictionaries.push_back(keys);
    dictionaries.push_back(defaultDevice);
    dictionaries.push_back(brellan);
    content.loadData(dictionaries);

    content.tradeInDevices = std::vector<TradeInDevice>{{"T1", 100, "$100", "64GB", 1}, {"T1", 300, "$300", "128GB", 2},
        {"T1", 300, "$300b", std::nullopt, 3}, {"T2", 50, "$50", std::nullopt, 4}};
    return content;
}

std::shared_ptr<ViewData> offersNode(const std::string& settings)
{
    auto node = std::make_shared<ViewData>();
    node->setViewType(vitrane::ui::ViewType::custom);
    node->setContent("offersProvider");
    node->setGeneralData({settings.begin(), settings.end()});
    node->setViews({std::make_shared<ViewData>()});
    return node;
}

class OffersContent : public ::testing::Test {
protected:
    OffersContent()
        : world_(offersContent(), std::vector<Product>{product("PH", "X1")})
        , node_(offersNode(
              R"({"capacityCollectionEntryIdentifier": "PH.X1.capacities", "payInFullLabel": "labels.inFull",
                  "payMonthlyLabel": "labels.monthly"})"))
    {
        // Built as a page builds it: the node's provider is registered and its child tagged.
        world_.provider()->customView(node_, nullptr, nullptr);
        testsupport::drainMainLoop();
        manager_ = world_.manager();
        manager_->setSelectedCapacity("128GB");
    }
    ~OffersContent() override { world_.package()->close(); }

    const OffersContentProvider& provider() const
    {
        const auto& providers = world_.package()->customContentProviders();
        return dynamic_cast<const OffersContentProvider&>(*providers.at("offer_content_provider"));
    }
    // The text the child of the node shows for a binding, in the scope of an item.
    std::string bound(const std::string& identifier, std::optional<std::string> item = std::nullopt) const
    {
        return PackageContentProvider::make(world_.package(), std::move(item))
            ->text(identifier, *node_->views().front(), {});
    }
    std::optional<std::string> value(const std::string& identifier, std::optional<std::string> item = std::nullopt,
        std::optional<std::string> product = std::nullopt) const
    {
        const auto answer = provider().value(identifier, item, product);
        return answer ? answer->stringValue : std::nullopt;
    }

    OfferPackage world_;
    std::shared_ptr<ViewData> node_;
    std::shared_ptr<OfferProviderManager> manager_;
};

} // namespace

TEST(OffersContentEntryGrammar, EveryOffersNamespaceIsRemovedBeforeAnExactMatch)
{
    const struct {
        const char* identifier;
        std::optional<Case> entry;
    } cases[] = {{"offers.payInFullPrice", Case::payInFullPrice}, {"payInFullPrice", Case::payInFullPrice},
        {"offers.offers.payInFullPrice", Case::payInFullPrice}, {"Offers.payInFullPrice", std::nullopt},
        {"offers.PayInFullPrice", std::nullopt}, {"offers.payInFullPrice.extra", std::nullopt},
        {"offers.", std::nullopt}, {"", std::nullopt}, {"offers.cashDiscountPercentage", Case::cashDiscountPercentage}};
    for (const auto& each : cases) {
        const auto entry = OffersContentEntry::make(each.identifier);
        EXPECT_EQ(entry ? std::optional<Case>(entry->kind()) : std::nullopt, each.entry) << each.identifier;
    }
    ASSERT_EQ(OffersContentEntry::allCases().size(), 20u);
    for (const auto kind : OffersContentEntry::allCases()) {
        const OffersContentEntry entry(kind);
        EXPECT_EQ(entry.identifier(), "offers." + entry.key());
        EXPECT_EQ(OffersContentEntry::make(entry.identifier())->kind(), kind);
    }
}

TEST_F(OffersContent, BindingsOfTheNodesChildrenResolveThroughTheProvider)
{
    EXPECT_EQ(node_->views().front()->customContentProviders(), std::set<std::string>{"offer_content_provider"});
    EXPECT_EQ(bound("offers.payMonthlyPrice", "M128"), "$M128");
    EXPECT_EQ(bound("payMonthlyPrice", "M128"), "$M128");
    EXPECT_EQ(bound("offers.offers.payMonthlyPrice", "M128"), "$M128");
    EXPECT_EQ(bound("offers.defaultTradeInDevice"), "D");
    // Not the provider's own: the package's content answers, which has nothing for it.
    EXPECT_EQ(bound("offers.selectedTradeInDevice"), "");
    EXPECT_EQ(provider().contentEntry("offers.selectedTradeInDevice", std::nullopt, std::nullopt), std::nullopt);
    // A node outside the component does not consult it.
    EXPECT_EQ(
        PackageContentProvider::make(world_.package(), "M128")->text("offers.payMonthlyPrice", ViewData(), {}), "");

    const auto entry = provider().contentEntry("payMonthlyPrice", "M128", std::nullopt);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "public.text");
    EXPECT_EQ(entry->title, "payMonthlyPrice");
    EXPECT_EQ(entry->identifier, "offers.payMonthlyPrice");
    EXPECT_EQ(entry->source, "Offer");
}

TEST_F(OffersContent, PlanTextsFollowThePaymentTypeAndThePlansOrder)
{
    manager_->setSelectedPaymentType(PaymentType::payMonthly);
    EXPECT_EQ(value("offers.payInFullPrice", "M128"), "$960");
    EXPECT_EQ(value("offers.payMonthlyPrice", "M128"), "$M128");
    EXPECT_EQ(value("offers.payMonthlyInstallment", "M128"), "24");
    EXPECT_EQ(value("offers.payMonthlyInstallment", "F128"), "0");
    EXPECT_EQ(value("offers.payMonthlyInstallment", "nothing"), "0");
    EXPECT_EQ(value("offers.payMonthlyInstallment"), "0");
    EXPECT_EQ(value("offers.payInFullPrice", "nothing"), "");
    EXPECT_EQ(value("offers.offerOrder", "F128b"), "3");
    EXPECT_EQ(value("offers.offerOrder", "M128"), "1");
    EXPECT_EQ(value("offers.offerOrder", "nothing"), "0");
    EXPECT_EQ(value("offers.offerOrder"), "0");
    EXPECT_EQ(value("offers.cashDiscountedPrice", "M128"), "");
    manager_->setSelectedPaymentType(PaymentType::payInFull);
    EXPECT_EQ(value("offers.payInFullPrice", "M128"), "$M128");
    EXPECT_EQ(value("offers.payInFullPrice", "F128"), "$F128");
    // The default trade-in's monthly plan has no terms.
    EXPECT_EQ(value("offers.monthlyFromPriceWithDefaultTradeIn"), "$DM");
    EXPECT_EQ(value("offers.monthlyFromPriceTermsWithDefaultTradeIn"), "0");
    EXPECT_EQ(value("offers.selectedTradeInDevice"), std::nullopt);
}

TEST_F(OffersContent, LabelsAndTradeInValuesComeFromTheContent)
{
    const struct {
        const char* identifier;
        std::optional<std::string> item;
        std::optional<std::string> product;
        std::string text;
    } cases[] = {
        {"offers.capacityOption", "128gb", std::nullopt, "128 gigabytes"},
        {"offers.axCapacityOptionLabel", "128GB", std::nullopt, "one two eight"},
        // The first 256 item has no label: the next matching one answers.
        {"offers.capacityOption", "256GB", std::nullopt, "second 256"},
        {"offers.axCapacityOptionLabel", "256GB", std::nullopt, "two five six"},
        {"offers.capacityOption", "512GB", std::nullopt, ""},
        {"offers.capacityOption", std::nullopt, std::nullopt, ""},
        // Another product's capacities fall back to the collection as named.
        {"offers.capacityOption", "128GB", "T1", "128 gigabytes"},
        {"offers.paymentTypeLabel", "payInFull", std::nullopt, "Pay in full"},
        {"offers.paymentTypeLabel", "payMonthly", std::nullopt, "Monthly"},
        {"offers.paymentTypeLabel", "PayMonthly", std::nullopt, ""},
        {"offers.tradeInDeviceMaxValue", "128gb", "T1", "$300"},
        {"offers.tradeInDeviceMaxValue", "64GB", "T1", "$100"},
        {"offers.tradeInDeviceMaxValue", "1TB", "T1", ""},
        // Without a capacity the highest value answers, the earlier of equal ones.
        {"offers.tradeInDeviceMaxValue", std::nullopt, "T1", "$300"},
        {"offers.tradeInDeviceMaxValue", std::nullopt, "T9", ""},
        {"offers.tradeInDeviceMaxValue", std::nullopt, std::nullopt, ""},
    };
    for (const auto& each : cases)
        EXPECT_EQ(value(each.identifier, each.item, each.product), each.text)
            << each.identifier << " " << each.item.value_or("-") << " " << each.product.value_or("-");

    EXPECT_EQ(value("offers.selectedTradeInDeviceCapacity"), "");
    manager_->setSelectedTradeInIdentifier("T1");
    manager_->setSelectedTradeInCapacity("128gb");
    EXPECT_EQ(value("offers.selectedTradeInDeviceCapacity"), "128 gigabytes");
    manager_->setSelectedTradeInCapacity("64gb");
    EXPECT_EQ(value("offers.selectedTradeInDeviceCapacity"), "");
}

TEST_F(OffersContent, ADefaultNodeHasNoLabels)
{
    node_->setGeneralData({'{', '}'});
    EXPECT_EQ(value("offers.capacityOption", "128GB"), "");
    EXPECT_EQ(value("offers.paymentTypeLabel", "payInFull"), "");
}

TEST_F(OffersContent, TradeInEntriesFollowTheDefaultAndTheSelectedDevice)
{
    const auto entry = [&](const std::string& identifier) {
        return provider().contentEntry(identifier, std::nullopt, std::nullopt);
    };
    EXPECT_EQ(entry("defaultTradeIn_D.title")->value, "Old phone title");
    EXPECT_EQ(entry("defaultTradeIn_other.title")->value, "Old phone title");
    EXPECT_EQ(entry("defaultTradeIn_D.missing"), PackageContentProvider::emptyContentDataEntry());
    EXPECT_EQ(entry("selectedTradeIn_D.title"), std::nullopt);

    // With none selected both copies are of the default device.
    auto dictionaries = provider().subdictionaries();
    ASSERT_EQ(dictionaries.size(), 2u);
    EXPECT_EQ(dictionaries[0].value, "Default Trade-In device");
    EXPECT_EQ(dictionaries[0].identifier, "defaultTradeIn_D");
    EXPECT_EQ(dictionaries[0].entries->front().identifier, "defaultTradeIn_D.title");
    EXPECT_EQ(dictionaries[1].value, "Selected Trade-In device");
    EXPECT_EQ(dictionaries[1].identifier, "selectedTradeIn_D");

    manager_->setSelectedTradeInIdentifier("T1");
    EXPECT_EQ(entry("selectedTradeIn_D.other")->value, "elsewhere");
    EXPECT_EQ(entry("selectedTradeIn_D.title"), PackageContentProvider::emptyContentDataEntry());
    dictionaries = provider().subdictionaries();
    ASSERT_EQ(dictionaries.size(), 2u);
    EXPECT_EQ(dictionaries[1].identifier, "selectedTradeIn_T1");

    const auto whole = provider().contentDictionary();
    EXPECT_EQ(whole.value, "Offer");
    EXPECT_EQ(whole.identifier, "offer_content_provider");
    ASSERT_TRUE(whole.entries);
    EXPECT_EQ(whole.entries->size(), 19u);
    EXPECT_EQ(whole.dictionaries->size(), 2u);
}

TEST_F(OffersContent, OfferSpecificKeysAreSearchedOnceInContentOrder)
{
    const auto entry = [&](const std::string& identifier, const std::string& item) {
        return provider().contentEntry(identifier, item, std::nullopt);
    };
    // Two keys match: the earlier in the content answers, not the first in key order.
    EXPECT_EQ(entry("any$$footnote", "F128")->value, "z note");
    EXPECT_EQ(entry("any$$footnote", "M128")->value, "m note");
    EXPECT_EQ(entry("any$$nothing", "F128"), PackageContentProvider::emptyContentDataEntry());
    EXPECT_EQ(entry("no separator", "F128"), std::nullopt);
    // Items that are neither a shown plan nor a group name are not searched.
    EXPECT_EQ(entry("any$$footnote", "X"), std::nullopt);
    // An empty tail matches every key holding the item's marker.
    EXPECT_EQ(entry("card$$", "F128b")->value, "marker");
    EXPECT_EQ(bound("node$$footnote", "F128"), "z note");

    // A key that would now be found first does not change a search already made; a rebuilt
    // component's provider searches afresh.
    const auto content = world_.package()->currentContentData();
    ContentDataDictionary earlier;
    earlier.identifier = "earlier";
    earlier.entries = std::vector<ContentDataEntry>{textEntry("0.$$F128$$footnote", "first now")};
    content->contentDataDictionaries.insert(content->contentDataDictionaries.begin(), earlier);
    content->addToIndex(ContentData::entryIndex({earlier}));
    EXPECT_EQ(entry("any$$footnote", "F128")->value, "z note");
    EXPECT_EQ(entry("other$$footnote", "F128")->value, "first now");
    world_.provider()->customView(node_, nullptr, nullptr);
    EXPECT_EQ(entry("any$$footnote", "F128")->value, "first now");

    EXPECT_EQ(provider().rebasedIdentifiers("x$$footnote"),
        (std::set<std::string>{
            "0.$$F128$$footnote", "a.$$F128$$footnote", "b.$$M128$$footnote", "z.$$F128$$footnote"}));
    EXPECT_EQ(provider().rebasedIdentifiers("x$$"),
        (std::set<std::string>{
            "$$F128b$$", "$$M128$$", "$$T1F$$", "$$T1M$$", "$$F256$$", "$$T1F64$$", "card.$$F128$$"}));
    EXPECT_TRUE(provider().rebasedIdentifiers("plain").empty());
    EXPECT_TRUE(provider().rebasedIdentifiers("").empty());
}
