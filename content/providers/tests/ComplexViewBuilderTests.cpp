#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "content/complex/Carousel.h"
#include "content/complex/CarouselData.h"
#include "content/complex/CollectionPickerManager.h"
#include "content/complex/CollectionPickerView.h"
#include "content/complex/LocaleOverlay.h"
#include "content/complex/LocaleOverlayModel.h"
#include "content/complex/Revealer.h"
#include "content/complex/RuntimeURLGeneratorManager.h"
#include "content/complex/TextCollection.h"
#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/model/CustomContentProvider.h"
#include "content/offers/OfferProviderManager.h"
#include "content/offers/OffersContentProvider.h"
#include "content/offers/OffersDisplayView.h"
#include "content/offers/OffersFilterView.h"
#include "content/offers/OffersProviderView.h"
#include "content/offers/TradeInPickerManager.h"
#include "content/offers/TradeInPickerView.h"
#include "content/package/Package.h"
#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/PersonalizedCompareView.h"
#include "content/productcomponents/PluralView.h"
#include "content/productcomponents/SelfCheckoutView.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/productcomponents/SyncedAccessoriesProviderView.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/HeroProductRebinding.h"
#include "content/providers/PackageContentProvider.h"
#include "content/timers/AutoTimeoutTimer.h"
#include "content/timers/ResetCountdownView.h"
#include "content/timers/TimerSettings.h"
#include "content/timers/VisibleResetTimer.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/graphics/QRCodeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CascadeAnimationController.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/page/ViewTreeEnvironment.h"

using namespace vitrane::core;
using testsupport::ui::sameColor;
using vitrane::ui::ViewData;
namespace pui = platform::ui;

namespace {

using NodePtr = std::shared_ptr<ViewData>;

NodePtr complexNode(const std::string& content, std::size_t views = 0)
{
    auto node = std::make_shared<ViewData>();
    node->setViewType(vitrane::ui::ViewType::custom);
    node->setContent(content);
    node->setName("builder test");
    const std::string record = "{}";
    node->setGeneralData({record.begin(), record.end()});
    vitrane::ui::ViewDataList children;
    for (std::size_t i = 0; i < views; ++i)
        children.push_back(std::make_shared<ViewData>());
    node->setViews(std::move(children));
    return node;
}

ContentDataEntry builderEntry(const std::string& identifier, std::optional<std::string> value)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", false);
}

void giveContent(Package& package, std::vector<ContentDataEntry> entries)
{
    ContentDataDictionary root;
    root.identifier = "root";
    root.title = "Root";
    root.entries = std::move(entries);
    auto content = std::make_shared<ContentData>();
    content->loadData({root});
    package.contentDataForAllLocales()[package.currentLocale()] = content;
}

// The component a view is, through the modifiers around it; null when it is none of type T.
template <typename T> const T* componentIn(const pui::View& view)
{
    const auto& node = view.node();
    if (node.kind == pui::ViewKind::component)
        return dynamic_cast<const T*>(node.as<pui::ComponentPayload>().component.get());
    if (node.kind == pui::ViewKind::modified)
        return componentIn<T>(node.as<pui::ModifiedPayload>().content);
    return nullptr;
}

class ComplexBuilders : public ::testing::Test {
protected:
    void TearDown() override
    {
        PersonalizedCompareManager::removeManagers(*package_);
        testsupport::drainMainLoop();
    }

    pui::View build(const NodePtr& node, const std::shared_ptr<PackageContentProvider>& provider = nullptr) const
    {
        return (provider ? provider : provider_)->customView(node, settings_, nullptr);
    }

    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<PackageContentProvider> provider_ = PackageContentProvider::make(package_);
    std::shared_ptr<vitrane::ui::CompositeSettings> settings_ = vitrane::ui::CompositeSettings::make();
};

// Rebinding input: a settings record with variations of itself, as the plural view's.
struct PluralTestSettings {
    std::string collectionEntryIdentifier;
    std::vector<BindingIdentifier> bindingIdentifiers;
    std::vector<vitrane::ui::Variation<PluralTestSettings>> variations;

    static const PluralTestSettings& defaultValue()
    {
        static const PluralTestSettings value;
        return value;
    }
    bool operator==(const PluralTestSettings& other) const
    {
        return collectionEntryIdentifier == other.collectionEntryIdentifier
            && bindingIdentifiers == other.bindingIdentifiers;
    }
};

Product heroProduct(std::string name, std::string partNumber)
{
    Product product;
    product.name = std::move(name);
    product.manufacturerPartNumber = std::move(partNumber);
    return product;
}

// Per-node managers of the tests' own.
struct CountingTestManager {
    int serial = 0;
};
struct OtherTestManager { };

} // namespace

TEST_F(ComplexBuilders, BlankNodesStandInForMissingChildren)
{
    const auto revealer = complexNode("revealer");
    const auto revealerView = build(revealer);
    const auto* revealed = componentIn<Revealer>(revealerView);
    ASSERT_TRUE(revealed);
    EXPECT_EQ(revealed->viewData(), revealer);
    for (const auto& node : {revealed->titleBarViewData(), revealed->data()}) {
        ASSERT_TRUE(node);
        EXPECT_EQ(node->viewType(), ViewData().viewType());
        EXPECT_EQ(node->childCount(), 0u);
        EXPECT_NE(node, revealer);
    }
    EXPECT_NE(revealed->titleBarViewData(), revealed->data());
    EXPECT_EQ(revealed->contentProvider(), provider_);

    const auto compare = complexNode("personalizedCompare", 1);
    const auto compareView = build(compare);
    const auto* compared = componentIn<PersonalizedCompareView>(compareView);
    ASSERT_TRUE(compared);
    EXPECT_EQ(compared->readyViewData(), compare->views().front());
    for (const auto& node : {compared->loadingViewData(), compared->errorViewData()}) {
        ASSERT_TRUE(node);
        EXPECT_NE(node, compare->views().front());
    }
    EXPECT_NE(compared->loadingViewData(), compared->errorViewData());
    // The node keeps its manager while its view is built again.
    EXPECT_EQ(compared->manager(), PersonalizedCompareManager::registered(compare->statePropertyKey()));
    EXPECT_EQ(componentIn<PersonalizedCompareView>(build(compare))->manager(), compared->manager());
    PersonalizedCompareManager::removeManagers(*package_);
}

TEST_F(ComplexBuilders, TheTradeInPickerShowsItsPickerWithTheNodesManager)
{
    const auto picker = complexNode("tradeInPicker");
    const auto view = build(picker);
    const auto* shown = componentIn<TradeInPickerView>(view);
    ASSERT_TRUE(shown);
    EXPECT_EQ(&shown->viewData(), picker.get());
    EXPECT_EQ(shown->manager(), TradeInPickerManager::registered(picker->statePropertyKey()));
    EXPECT_EQ(shown->manager()->packageContentProvider(), provider_);
    const auto again = build(picker);
    ASSERT_TRUE(componentIn<TradeInPickerView>(again));
    EXPECT_EQ(componentIn<TradeInPickerView>(again)->manager(), shown->manager());
    TradeInPickerManager::removeManagers(*package_);
}

TEST_F(ComplexBuilders, KindsMissingWhatTheyNeedShowNothing)
{
    struct Case {
        const char* what;
        NodePtr node;
        bool shown;
    };
    const auto textCollection = [](bool button, bool footer) {
        auto node = complexNode("textCollection", 1);
        if (button)
            node->setButtonViews({std::make_shared<ViewData>()});
        if (footer)
            node->setFooterViews({std::make_shared<ViewData>()});
        return node;
    };
    auto notARecord = complexNode("carousel");
    const std::string list = "[1]";
    notARecord->setGeneralData({list.begin(), list.end()});
    auto textNotARecord = textCollection(true, true);
    textNotARecord->setGeneralData({list.begin(), list.end()});
    const std::vector<Case> cases{
        {"text collection without read-more", textCollection(false, true), false},
        {"text collection without show-less", textCollection(true, false), false},
        {"text collection with all three", textCollection(true, true), true},
        {"text collection settings that are no record", textNotARecord, false},
        {"self-checkout with two children", complexNode("selfCheckout", 2), false},
        {"self-checkout with three children", complexNode("selfCheckout", 3), true},
        {"carousel settings that are no record", notARecord, false},
        {"locale toggle of a one-locale store", complexNode("localeToggle"), false},
    };
    for (const auto& c : cases) {
        const auto view = build(c.node);
        EXPECT_EQ(
            componentIn<TextCollection>(view) != nullptr || componentIn<SelfCheckoutView>(view) != nullptr, c.shown)
            << c.what;
        if (!c.shown) {
            EXPECT_EQ(view.node().kind, pui::ViewKind::empty) << c.what;
        }
    }
}

TEST_F(ComplexBuilders, EveryKindBuildsAView)
{
    auto store = Store::defaultStore();
    store.supportedLocales = {"en_US", "fr_FR"};
    package_->setStore(store);
    for (auto kind : allComplexViewTypes()) {
        const auto node = complexNode(std::string(rawValue(kind)), 3);
        node->setButtonViews({std::make_shared<ViewData>()});
        node->setFooterViews({std::make_shared<ViewData>()});
        const auto view = build(node);
        EXPECT_NE(view.node().kind, pui::ViewKind::empty) << rawValue(kind);
    }
    PersonalizedCompareManager::removeManagers(*package_);
    SyncedAccessoriesProviderManager::removeManagers(*package_);
    CurrentProductProviderManager::removeManagers(*package_);
    TradeInPickerManager::removeManagers(*package_);
    CollectionPickerManager::removeManagers(*package_);
    RuntimeURLGeneratorManager::removeManagers(*package_);
}

TEST_F(ComplexBuilders, PerNodeManagersAreSharedAndPointAtTheRightProvider)
{
    const auto second = PackageContentProvider::make(package_);
    // The current-product view keeps its node's manager in that manager's own table.
    const auto node = complexNode("currentProductProvider");
    build(node);
    const auto first = CurrentProductProviderManager::registered(node->statePropertyKey());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->contentProvider(), provider_);
    build(node, second);
    EXPECT_EQ(CurrentProductProviderManager::registered(node->statePropertyKey()), first);
    EXPECT_EQ(first->contentProvider(), second);
    // So does the synced-accessories view.
    const auto accessoriesNode = complexNode("syncedAccessoriesProvider");
    build(accessoriesNode);
    const auto accessories = SyncedAccessoriesProviderManager::registered(accessoriesNode->statePropertyKey());
    ASSERT_TRUE(accessories);
    EXPECT_EQ(accessories->packageContentProvider(), provider_);
    build(accessoriesNode, second);
    EXPECT_EQ(SyncedAccessoriesProviderManager::registered(accessoriesNode->statePropertyKey()), accessories);
    EXPECT_EQ(accessories->packageContentProvider(), second);
    const auto otherAccessories = complexNode("syncedAccessoriesProvider");
    build(otherAccessories);
    EXPECT_NE(SyncedAccessoriesProviderManager::registered(otherAccessories->statePropertyKey()), accessories);
    // The runtime-URL generator has its own manager, which keeps its first provider.
    const auto generatorNode = complexNode("runtimeURLGenerator");
    build(generatorNode);
    const auto manager = RuntimeURLGeneratorManager::registered(generatorNode->statePropertyKey());
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->provider(), provider_);
    build(generatorNode, second);
    EXPECT_EQ(RuntimeURLGeneratorManager::registered(generatorNode->statePropertyKey()), manager);
    EXPECT_EQ(manager->provider(), provider_);
    const auto otherNode = complexNode("runtimeURLGenerator");
    build(otherNode);
    EXPECT_NE(RuntimeURLGeneratorManager::registered(otherNode->statePropertyKey()), manager);
}

TEST_F(ComplexBuilders, ManagerTablesKeepOneManagerPerKeyAndType)
{
    auto& table = ManagerTable<CountingTestManager>::shared();
    int made = 0;
    const auto make = [&] {
        auto manager = std::make_shared<CountingTestManager>();
        manager->serial = ++made;
        return manager;
    };
    const auto node = complexNode("collectionPicker");
    const auto first = table.manager(node->statePropertyKey(), make);
    EXPECT_EQ(table.manager(node->statePropertyKey(), make), first);
    EXPECT_NE(table.manager(complexNode("collectionPicker")->statePropertyKey(), make), first);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(table.find(node->statePropertyKey()), first);
    // Another type's table is another: the same key holds nothing there.
    EXPECT_FALSE(ManagerTable<OtherTestManager>::shared().find(node->statePropertyKey()));
    table.remove(node->statePropertyKey());
    EXPECT_FALSE(table.find(node->statePropertyKey()));
    table.removeAll();
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(ComplexBuilders, CustomProvidersAreRegisteredForTheirKinds)
{
    // The offers kind's provider is one for the package; the others' are the node's own.
    for (auto kind : {ComplexViewType::offersProvider, ComplexViewType::currentProductProvider,
             ComplexViewType::syncedAccessoriesProvider, ComplexViewType::personalizedCompare}) {
        const auto node = complexNode(std::string(rawValue(kind)), 2);
        node->views().front()->setCustomContentProviders({"older"});
        const auto view = build(node);
        const auto key = kind == ComplexViewType::offersProvider
            ? std::string(OffersContentProvider::providerIdentifier)
            : node->statePropertyKey();
        // Each kind is a view of its own.
        if (kind == ComplexViewType::personalizedCompare) {
            EXPECT_TRUE(componentIn<PersonalizedCompareView>(view));
        } else if (kind == ComplexViewType::syncedAccessoriesProvider) {
            EXPECT_TRUE(componentIn<SyncedAccessoriesProviderView>(view));
        } else if (kind == ComplexViewType::offersProvider) {
            const auto* shown = componentIn<OffersProviderView>(view);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->contentViewData(), node->views().front());
        }
        const auto& registered = package_->customContentProviders();
        const auto found = registered.find(key);
        ASSERT_NE(found, registered.end()) << rawValue(kind);
        // A provider with entries names itself to the node's children; one without (the current
        // product's, before it has a product) leaves their lists as they were.
        const bool named = found->second->hasEntryDescriptors();
        if (kind == ComplexViewType::offersProvider || kind == ComplexViewType::personalizedCompare)
            EXPECT_TRUE(named) << rawValue(kind);
        EXPECT_EQ(node->views().front()->customContentProviders(),
            named ? std::set<std::string>{key} : std::set<std::string>{"older"})
            << rawValue(kind);
        EXPECT_EQ(node->views().back()->customContentProviders(),
            named ? std::set<std::string>{key} : std::set<std::string>{})
            << rawValue(kind);
    }
    // The filter shares the offers manager but registers nothing of its own.
    const auto registered = package_->customContentProviders().size();
    const auto filterNode = complexNode("offersFilter");
    const auto filterView = build(filterNode);
    const auto* filter = componentIn<OffersFilterView>(filterView);
    ASSERT_TRUE(filter);
    EXPECT_EQ(package_->customContentProviders().count(filterNode->statePropertyKey()), 0u);
    EXPECT_EQ(package_->customContentProviders().size(), registered);
    const auto providerView = build(complexNode("offersProvider"));
    const auto displayView = build(complexNode("offersDisplay"));
    EXPECT_EQ(filter->manager(), componentIn<OffersProviderView>(providerView)->manager());
    EXPECT_EQ(filter->manager(), componentIn<OffersDisplayView>(displayView)->manager());
}

TEST_F(ComplexBuilders, ItemViewsHoldTheProviderWeakly)
{
    auto node = complexNode("textCollection", 1);
    node->setButtonViews({std::make_shared<ViewData>()});
    node->setFooterViews({std::make_shared<ViewData>()});
    auto provider = PackageContentProvider::make(package_);
    std::optional<pui::View> view = provider->customView(node, settings_, nullptr);
    ASSERT_TRUE(componentIn<TextCollection>(*view));
    const auto itemView = componentIn<TextCollection>(*view)->itemView();
    ASSERT_TRUE(itemView);
    const auto item = std::make_shared<ViewData>();
    ASSERT_NE(itemView(item, "list.collectionItem1").node().kind, pui::ViewKind::empty);

    // The carousel's item builder too.
    Carousel::ItemBuilder carouselItems;
    {
        // The carousel itself keeps the provider; its builder alone does not.
        const auto carouselView = provider->customView(complexNode("carousel"), settings_, nullptr);
        const auto* carousel = componentIn<Carousel>(carouselView);
        ASSERT_TRUE(carousel);
        carouselItems = carousel->content();
    }
    ASSERT_TRUE(carouselItems(item, "list.collectionItem1"));

    view.reset();
    provider.reset();
    EXPECT_EQ(itemView(item, "list.collectionItem1").node().kind, pui::ViewKind::empty);
    EXPECT_FALSE(carouselItems(item, "list.collectionItem1"));
}

TEST_F(ComplexBuilders, CarouselsShowTheirSettingsReboundToTheHeroProducts)
{
    auto item = builderEntry("phones.collectionItem1", "Pro");
    item.collectionItemBinding = "phones.part1";
    auto phones = builderEntry("phones", "Phones");
    phones.collection = std::vector<ContentDataEntry>{item};
    giveContent(*package_, {phones, builderEntry("phones.part1", "MPN-1")});
    package_->setHeroProducts({heroProduct("A", "MPN-1")});
    auto node = complexNode("carousel", 2);
    node->setButtonViews({std::make_shared<ViewData>()});
    const std::string settings
        = R"({"collectionEntryIdentifier": "phones", "bindingIdentifiers": [{"displayName": "Own", "identifier": "own"}]})";
    node->setGeneralData({settings.begin(), settings.end()});

    const auto view = build(node);
    const auto* carousel = componentIn<Carousel>(view);
    ASSERT_TRUE(carousel);
    const auto& bindings = carousel->customData().bindingIdentifiers;
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings.front().identifier, "phones.collectionItem1");
    EXPECT_EQ(bindings.front().displayName, "Pro");
    EXPECT_EQ(&carousel->viewData(), node->views().front().get()) << "the first item template";
    EXPECT_EQ(&carousel->contentProvider(), provider_->contentProvider().get());
    // Items of the table and others both get a view.
    EXPECT_TRUE(carousel->content()(node->views().front(), "phones.collectionItem1"));
    EXPECT_TRUE(carousel->content()(node->views().front(), "elsewhere"));

    // A carousel without templates builds from blank ones.
    const auto bare = build(complexNode("carousel"));
    ASSERT_TRUE(componentIn<Carousel>(bare));
    EXPECT_EQ(componentIn<Carousel>(bare)->viewData().childCount(), 0u);
}

TEST_F(ComplexBuilders, TextCollectionsShowTheirItemsWithTheirThreeNodes)
{
    auto list = builderEntry("list", "List");
    list.collection = std::vector<ContentDataEntry>{
        builderEntry("list.collectionItem1", "First"), builderEntry("list.collectionItem2", "Second")};
    giveContent(*package_, {list});
    auto node = complexNode("textCollection", 1);
    node->setButtonViews({std::make_shared<ViewData>()});
    node->setFooterViews({std::make_shared<ViewData>()});
    const std::string settings = R"({"dataIdentifier": "list"})";
    node->setGeneralData({settings.begin(), settings.end()});
    auto cascade = node->cascadeAnimationInfo();
    cascade.delay = 0.25;
    node->setCascadeAnimationInfo(cascade);

    const auto view = build(node);
    const auto* collection = componentIn<TextCollection>(view);
    ASSERT_TRUE(collection);
    const auto& readMore = collection->readMore();
    EXPECT_EQ(readMore.wordCountCutoff, 1211);
    EXPECT_EQ(readMore.titleBarViewData, node->views().front());
    EXPECT_EQ(readMore.readMoreData, node->buttonViews().front());
    EXPECT_EQ(readMore.showLessData, node->footerViews().front());
    EXPECT_EQ(readMore.nonVisibleKeys, std::vector<std::string>{"key"});
    EXPECT_TRUE(readMore.shouldShowText);
    EXPECT_FALSE(readMore.showReadMore);
    EXPECT_FALSE(readMore.isCutOff);
    EXPECT_EQ(readMore.currentCutOffMultiplier, 1);
    EXPECT_EQ(&collection->viewData(), node.get());
    EXPECT_EQ(collection->cascadeAnimationController()->delayBetweenTasks(), 0.25);
    const auto identifiers = [&] {
        std::vector<std::string> found;
        for (const auto& item : collection->bindingIdentifiers())
            found.push_back(item.identifier);
        return found;
    };
    EXPECT_EQ(identifiers(), (std::vector<std::string>{"list.collectionItem1", "list.collectionItem2"}));
    // Asked afresh: a third item shows up without building the view again.
    list.collection->push_back(builderEntry("list.collectionItem3", "Third"));
    giveContent(*package_, {list});
    EXPECT_EQ(identifiers().size(), 3u);
    // Each build paces its items with a controller of its own.
    EXPECT_NE(componentIn<TextCollection>(build(node))->cascadeAnimationController(),
        collection->cascadeAnimationController());
}

TEST_F(ComplexBuilders, LocaleOverlaysNeedARecordAndMakeANewModelPerBuild)
{
    auto node = complexNode("localeOverlay");
    const std::string list = "[1]";
    node->setGeneralData({list.begin(), list.end()});
    EXPECT_EQ(build(node).node().kind, pui::ViewKind::empty);

    node = complexNode("localeOverlay");
    std::optional<pui::View> first = build(node);
    const auto second = build(node);
    ASSERT_TRUE(componentIn<LocaleOverlay>(*first) && componentIn<LocaleOverlay>(second));
    std::weak_ptr<LocaleOverlayModel> firstModel = componentIn<LocaleOverlay>(*first)->model();
    EXPECT_NE(firstModel.lock(), componentIn<LocaleOverlay>(second)->model());
    // Nothing else keeps the older model: it goes (and stops listening) with its view.
    first.reset();
    EXPECT_TRUE(firstModel.expired());
}

TEST_F(ComplexBuilders, SyncedAccessoriesTellTheirChildrenAtOnceAndDescendantsOnTheNextTurn)
{
    const auto node = complexNode("syncedAccessoriesProvider", 2);
    node->views().front()->setCustomContentProviders({"older"});
    const auto grandchild = std::make_shared<ViewData>();
    node->views().back()->setViews({grandchild});
    const auto key = node->statePropertyKey();
    const auto view = build(node);
    ASSERT_TRUE(componentIn<SyncedAccessoriesProviderView>(view));
    ASSERT_EQ(package_->customContentProviders().count(key), 1u);
    for (const auto& child : node->views())
        EXPECT_EQ(child->customContentProviders(), std::set<std::string>{key});
    EXPECT_TRUE(grandchild->customContentProviders().empty()) << "not before the main queue's next turn";
    testsupport::drainMainLoop();
    EXPECT_EQ(grandchild->customContentProviders(), std::set<std::string>{key});
    SyncedAccessoriesProviderManager::removeManagers(*package_);
}

TEST_F(ComplexBuilders, TextCollectionItemsUseTheInstalledBuilderElseANewItemProvider)
{
    std::vector<std::string> asked;
    const auto item = std::make_shared<ViewData>();
    const auto plain = componentIn<vitrane::ui::CompositeView>(provider_->textCollectionItemView(item, "a.b"));
    ASSERT_TRUE(plain);
    provider_->setTextCollectionBuilder([&](const NodePtr&, const std::string& identifier) {
        asked.push_back(identifier);
        return pui::View(pui::Color::red());
    });
    const auto built = provider_->textCollectionItemView(item, "a.b");
    EXPECT_EQ(asked, std::vector<std::string>{"a.b"});
    EXPECT_EQ(built.node().kind, pui::ViewKind::fill);

    const auto itemProvider = provider_->itemProvider("list.collectionItem2");
    EXPECT_EQ(itemProvider->bindingIdentifier(), "list.collectionItem2");
    EXPECT_EQ(itemProvider->package(), package_);
    EXPECT_NE(itemProvider, provider_);
}

TEST_F(ComplexBuilders, RebindingFollowsTheHeroProducts)
{
    auto bound = [](const std::string& identifier, std::optional<std::string> value, const std::string& binding) {
        auto item = builderEntry(identifier, std::move(value));
        item.collectionItemBinding = binding;
        return item;
    };
    auto phones = builderEntry("phones", "Phones");
    phones.collection = std::vector<ContentDataEntry>{bound("phones.collectionItem1", "Pro", "phones.part1"),
        bound("phones.collectionItem2", std::nullopt, "phones.part2"), builderEntry("phones.unbound", "x")};
    auto plain = builderEntry("plain", "Plain");
    plain.collection = std::vector<ContentDataEntry>{builderEntry("plain.item", "y")};
    giveContent(
        *package_, {phones, plain, builderEntry("phones.part1", "MPN-1"), builderEntry("phones.part2", "MPN-2")});
    const std::vector<BindingIdentifier> own{{"Own", "own.binding"}};
    const auto carousel = [&](std::string identifier) {
        CarouselData settings;
        settings.collectionEntryIdentifier = std::move(identifier);
        settings.bindingIdentifiers = own;
        return resolvedCarouselData(*provider_, settings).bindingIdentifiers;
    };
    const auto named = [](const std::vector<BindingIdentifier>& bindings) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& b : bindings)
            pairs.emplace_back(b.displayName, b.identifier);
        return pairs;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    EXPECT_EQ(named(carousel("missing")), named(own)) << "a missing entry keeps the settings' bindings";
    EXPECT_EQ(named(carousel("plain")), named(own)) << "no bound items keep them too";
    EXPECT_TRUE(carousel("phones").empty()) << "bound items without hero products give no items";

    package_->setHeroProducts(
        {heroProduct("A", "MPN-1"), heroProduct("B", "MPN-9"), heroProduct("C", "MPN-1"), heroProduct("D", "MPN-2")});
    EXPECT_EQ(named(carousel("phones")),
        (Pairs{{"Pro", "phones.collectionItem1"}, {"Pro", "phones.collectionItem1"},
            {"Unknown", "phones.collectionItem2"}}));
    CarouselData absent;
    absent.bindingIdentifiers = own;
    EXPECT_EQ(named(resolvedCarouselData(*provider_, absent).bindingIdentifiers), named(own));

    // The plural form.
    PluralTestSettings single{"plain", {{"One", "one"}}, {}};
    EXPECT_FALSE(isPlural(*provider_, single));
    PluralTestSettings varied = single;
    varied.variations.emplace_back(
        "two", vitrane::ui::ConditionExpression(), PluralTestSettings{"plain", {{"One", "one"}, {"Two", "two"}}, {}});
    EXPECT_TRUE(isPlural(*provider_, varied)) << "no bound items: the resolved bindings count";
    PluralTestSettings missing{"missing", {{"One", "one"}, {"Two", "two"}}, {}};
    EXPECT_FALSE(isPlural(*provider_, missing)) << "no entry: not plural";
    PluralTestSettings rebound{"phones", {}, {}};
    EXPECT_TRUE(isPlural(*provider_, rebound));
    package_->setHeroProducts({heroProduct("A", "MPN-1")});
    EXPECT_FALSE(isPlural(*provider_, rebound));
}

namespace {

std::optional<vitrane::ui::QRCodeMatrix> codeOf(std::string_view text)
{
    return vitrane::ui::QRCodeModel(text, vitrane::ui::QRCorrectionLevel::low, vitrane::ui::QRPatternStyle::square,
        std::nullopt, std::nullopt, false, "", std::nullopt, std::nullopt, 0, 0.3, 0, 0, 0, std::nullopt)
        .qr;
}

NodePtr qrNode(const std::string& binding)
{
    auto node = complexNode("qr");
    node->setDataBindingIdentifier(binding);
    auto info = node->qrCodeInfo();
    info.correctionLevel = vitrane::ui::QRCodeInfo::CorrectionLevel::low;
    info.style = vitrane::ui::QRCodeInfo::PatternStyle::square;
    info.dotColor = vitrane::ui::QRCodeInfo::hexColor("FF0000");
    node->setQrCodeInfo(info);
    return node;
}

// A page of one complex node, shown under a page store.
struct ComplexPageShown {
    ComplexPageShown(const NodePtr& node, const std::shared_ptr<PackageContentProvider>& provider)
        : host(vitrane::ui::compositeView(
                   [&] {
                       auto page = std::make_shared<ViewData>();
                       page->setViewType(vitrane::ui::ViewType::vstack);
                       page->setViews({node});
                       return page;
                   }(),
                   provider->contentProvider()),
            {400, 400},
            pui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(vitrane::ui::CompositeSettings::make()))
    {
        EXPECT_TRUE(testsupport::ui::pumpUntilIdle(host));
    }
    pui::ViewHost host;
};

} // namespace

// A text collection shows each item as its template alone, the template's bindings resolved
// against that item: a text bound to a field of the first item reads that field of each item, and
// a template without a text draws none (the item's own value is its title, never drawn).
TEST_F(ComplexBuilders, EachItemOfATextCollectionIsItsTemplateWithItsOwnBindings)
{
    auto notes = builderEntry("notes", "Notes");
    std::vector<ContentDataEntry> items;
    for (const auto& [number, title, text] : std::vector<std::tuple<int, std::string, std::string>>{
             {1, "Hours", "Open from nine"}, {2, "Parking", "Behind the store"}, {3, "Repairs", "Ask us"}}) {
        const std::string item = "notes.collectionItem" + std::to_string(number);
        ContentDataEntry entry("public.collectionItem", title, item, title, "", false);
        entry.collectionItemEntries = std::vector<ContentDataEntry>{builderEntry(item + ".text", text)};
        items.push_back(std::move(entry));
    }
    notes.collection = std::move(items);
    giveContent(*package_, {notes});

    struct Case {
        const char* what;
        const char* templateNode;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {"a mark over a text bound to the first item's field",
            R"({"viewType": "vstack", "views": [{"viewType": "rectangle", "width": 40, "height": 4},
                {"viewType": "text", "content": "notes.collectionItem1.text"}]})",
            {"Open from nine", "Behind the store", "Ask us"}},
        {"two rectangles",
            R"({"viewType": "vstack", "views": [{"viewType": "rectangle", "width": 40, "height": 4},
                {"viewType": "rectangle", "width": 20, "height": 4}]})",
            {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = complexNode("textCollection");
        auto decoded = ViewData::decodeTree(c.templateNode);
        ASSERT_TRUE(decoded.isSuccess());
        node->setViews({decoded.value()});
        node->setButtonViews({std::make_shared<ViewData>()});
        node->setFooterViews({std::make_shared<ViewData>()});
        const std::string settings = R"({"dataIdentifier": "notes"})";
        node->setGeneralData({settings.begin(), settings.end()});
        ComplexPageShown shown(node, provider_);
        ASSERT_TRUE(testsupport::ui::pumpUntilIdle(shown.host));
        // The texts shown, in the order they are shown.
        const auto described = shown.host.description();
        std::vector<std::pair<std::size_t, std::string>> found;
        for (const char* text : {"Hours", "Parking", "Repairs", "Open from nine", "Behind the store", "Ask us"})
            for (auto at = described.find(std::string("\"") + text + "\""); at != std::string::npos;
                 at = described.find(std::string("\"") + text + "\"", at + 1))
                found.emplace_back(at, text);
        std::sort(found.begin(), found.end());
        std::vector<std::string> drawn;
        for (const auto& [at, text] : found)
            drawn.push_back(text);
        EXPECT_EQ(drawn, c.texts) << described;
    }
}

TEST_F(ComplexBuilders, QrCodesShowTheBoundTextElseTheProvidersCodeText)
{
    giveContent(*package_, {builderEntry("qr.text", "HELLO"), builderEntry("qr.empty", "")});
    struct Case {
        const char* what;
        std::string binding;
        std::optional<std::string> url;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"bound text", "qr.text", "https://example.com/q", "HELLO"},
        {"empty bound text", "qr.empty", "https://example.com/q", "https://example.com/q"},
        {"nothing bound", "qr.none", "https://example.com/q", "https://example.com/q"},
        {"empty code text", "qr.none", "", ""},
        {"no code text", "qr.none", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto provider = PackageContentProvider::make(package_, std::nullopt, std::nullopt, nullptr, c.url);
        const auto view = provider->customView(qrNode(c.binding), settings_, nullptr);
        const auto* code = componentIn<vitrane::ui::QRCodeView>(view);
        ASSERT_TRUE(code) << c.what;
        EXPECT_EQ(code->model().qr, codeOf(c.expected)) << c.what;
        EXPECT_TRUE(sameColor(code->model().patternColor, pui::Color::rgb(1, 0, 0, 1))) << c.what;
        EXPECT_EQ(code->model().patternStyle, vitrane::ui::QRPatternStyle::square);
    }
    EXPECT_NE(codeOf("https://example.com/q"), codeOf(""));
}

TEST_F(ComplexBuilders, QrFrameIsTheSmallerKnownNonNegativeSide)
{
    struct Case {
        double width;
        double height;
        std::optional<double> expected;
    };
    for (const auto& c :
        std::vector<Case>{{100, 80, 80}, {60, 90, 60}, {-10, 50, std::nullopt}, {100, -1, std::nullopt}, {0, 40, 0}}) {
        auto node = qrNode("qr.none");
        node->setWidth(c.width);
        node->setHeight(c.height);
        const auto view = build(node);
        const auto* code = componentIn<vitrane::ui::QRCodeView>(view);
        ASSERT_TRUE(code);
        EXPECT_EQ(code->model().frameSize, c.expected) << c.width << " x " << c.height;
    }
    // On screen, the node's frame holds the code.
    auto node = qrNode("qr.none");
    node->setWidth(120);
    node->setHeight(150);
    node->setViewId("code");
    ComplexPageShown shown(node, PackageContentProvider::make(package_, std::nullopt, std::nullopt, nullptr, "x"));
    EXPECT_NE(shown.host.description().find("QRCodeView"), std::string::npos) << shown.host.description();
    const auto frame = shown.host.frame(pui::ViewId("code"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 120);
    EXPECT_EQ(frame->height(), 150);
}

TEST_F(ComplexBuilders, ResetCountdownCountsFromThePackagesLengthInItsLocale)
{
    package_->settings()->setTimerSettings(TimerSettings::make(AutoTimeoutTimer::make(), VisibleResetTimer::make(12)));
    package_->setCurrentLocale("fr_FR");
    const auto node = complexNode("resetCountdown");
    const auto view = build(node);
    const auto* countdown = componentIn<ResetCountdownView>(view);
    ASSERT_TRUE(countdown);
    EXPECT_EQ(countdown->countDownInterval(), 12);
    EXPECT_EQ(countdown->locale(), "fr_FR");
    EXPECT_EQ(&countdown->viewData(), node.get());

    node->setViewId("countdown");
    node->setWidth(100);
    node->setHeight(100);
    ComplexPageShown shown(node, provider_);
    EXPECT_NE(shown.host.description().find("ResetCountdownView"), std::string::npos);
    const auto frame = shown.host.frame(pui::ViewId("countdown"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), 100);
}

TEST_F(ComplexBuilders, LocaleToggleNeedsTwoLocalesAndPickerTakesTheCallersValues)
{
    auto store = Store::defaultStore();
    store.supportedLocales = {"en_US"};
    package_->setStore(store);
    const auto toggle = complexNode("localeToggle", 1);
    EXPECT_EQ(build(toggle).node().kind, pui::ViewKind::empty);
    store.supportedLocales = {"en_US", "fr_FR"};
    package_->setStore(store);
    EXPECT_TRUE(componentIn<LocaleToggle>(build(toggle)));

    // The picker restores from the caller's store and follows it.
    const auto adapter = std::make_shared<vitrane::ui::ViewContextAdapter>();
    const auto pickerNode = complexNode("collectionPicker");
    const std::string record = R"({"selectionProperty": "choice"})";
    pickerNode->setGeneralData({record.begin(), record.end()});
    vitrane::ui::PublishedValueDescriptor published;
    published.identifier = "CollectionPicker.choice";
    published.value = vitrane::ui::StringPublishedValue{"b"};
    settings_->publishedValuesManager().publish(published, nullptr, false);
    const auto picker = provider_->customView(pickerNode, settings_, adapter);
    const auto* pickerView = componentIn<CollectionPickerView>(picker);
    ASSERT_TRUE(pickerView);
    EXPECT_EQ(pickerView->manager()->selectedIdentifier.get().identifier, "b");
    EXPECT_EQ(pickerView->manager()->packageContentProvider(), provider_);
    EXPECT_EQ(settings_->publishedValuesManager().subscriptionCount(), 1u);
    CollectionPickerManager::removeManagers(*package_);
}
