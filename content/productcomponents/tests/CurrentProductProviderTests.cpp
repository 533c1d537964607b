#include <gtest/gtest.h>

#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/package/Package.h"
#include "content/productcomponents/CurrentProductContentProvider.h"
#include "content/productcomponents/CurrentProductProviderData.h"
#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/productcomponents/CurrentProductProviderView.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Coding.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/View.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

namespace {

using namespace vitrane::core;
using vitrane::ui::ViewData;
using vitrane::ui::ViewType;

ContentDataEntry productEntry(const std::string& identifier, std::optional<std::string> value)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", false);
}

ContentDataDictionary productDictionary(std::string identifier, std::optional<std::string> value = std::nullopt,
    std::vector<ContentDataEntry> entries = {}, std::vector<ContentDataDictionary> children = {})
{
    ContentDataDictionary made;
    made.identifier = std::move(identifier);
    made.value = std::move(value);
    made.entries = std::move(entries);
    made.dictionaries = std::move(children);
    return made;
}

std::shared_ptr<ViewData> currentProductNode(const std::string& settings, std::size_t children = 1)
{
    auto node = std::make_shared<ViewData>();
    node->setViewType(ViewType::custom);
    node->setContent("currentProductProvider");
    node->setGeneralData({settings.begin(), settings.end()});
    vitrane::ui::ViewDataList views;
    for (std::size_t i = 0; i < children; ++i)
        views.push_back(std::make_shared<ViewData>());
    node->setViews(std::move(views));
    return node;
}

std::string settingsFor(const std::string& products, const std::string& current)
{
    return R"({"productsIdentifier": ")" + products + R"(", "currentProductIdentifier": ")" + current + R"("})";
}

// A package read from a folder of its own: products "phones" (aa.bb, aa, aa..cc), the bound
// current product, the "brellan" dictionaries and prices per product.
class ProductPackage {
public:
    explicit ProductPackage(std::vector<Product> heroes = {}, std::string current = "aa.bb",
        std::vector<ContentDataDictionary> phones = {productDictionary("aa.bb", "AB"), productDictionary("aa")})
    {
        auto content = std::make_shared<ContentData>();
        content->loadData({productDictionary("labels", std::nullopt,
                               {productEntry("current.product", std::move(current)), productEntry("aa.price", "$1"),
                                   productEntry("aa.bb.price", "$2"), productEntry("own.price", "$own")}),
            productDictionary("phones", "Phones", {}, std::move(phones)),
            productDictionary("brellan.brellan11", "top level"),
            productDictionary("brellan", "Brellan", {},
                {productDictionary(
                     "brellan.brellan11", "Compare phone", {productEntry("brellan.brellan11.title", "Brellan 11")}),
                    productDictionary("brellan.brellan12", "Other")})});
        auto writer = Package::make();
        writer->contentDataForAllLocales()["en_US"] = content;
        EXPECT_FALSE(writer->writeContentData(folder_.path(), false));
        package_ = Package::make();
        package_->url = folder_.path();
        Store store = Store::defaultStore();
        store.supportedLocales = {"en_US"};
        store.defaultLocale = "en_US";
        package_->setStore(std::move(store));
        package_->setHeroProducts(std::move(heroes));
        testsupport::drainMainLoop();
    }
    ~ProductPackage()
    {
        package_->close();
        testsupport::drainMainLoop();
    }
    ProductPackage(const ProductPackage&) = delete;
    ProductPackage& operator=(const ProductPackage&) = delete;

    const std::shared_ptr<Package>& package() const { return package_; }
    std::shared_ptr<PackageContentProvider> provider(std::optional<std::string> product = std::nullopt) const
    {
        return PackageContentProvider::make(package_, std::nullopt, std::move(product));
    }

private:
    testsupport::TempFolder folder_{"current-product"};
    std::shared_ptr<Package> package_;
};

std::vector<std::string> identifiersOf(const std::vector<BindingIdentifier>& products)
{
    std::vector<std::string> identifiers;
    for (const auto& product : products)
        identifiers.push_back(product.displayName + "=" + product.identifier);
    return identifiers;
}

} // namespace

TEST(CurrentProductProviderData, OlderBindingIdentifiersBecomeTheProductsIdentifier)
{
    using foundation::coding::decode;
    const struct {
        const char* json;
        std::string products;
    } cases[] = {{R"({"bindingIdentifiers": [{"displayName": "List", "identifier": "phones.list.title"}]})", "phones"},
        {R"({"bindingIdentifiers": [{"displayName": "A", "identifier": "tablets"}, {"displayName": "B",
            "identifier": "x.y"}]})",
            "tablets"},
        {R"({"productsIdentifier": "kept", "bindingIdentifiers": [{"displayName": "A", "identifier": "p.q"}]})",
            "kept"},
        {R"({"productsIdentifier": 3, "bindingIdentifiers": [{"displayName": "A", "identifier": "p.q"}]})", "p"},
        {R"({"bindingIdentifiers": "not a list", "currentProductIdentifier": 4})", ""}};
    for (const auto& each : cases) {
        const auto read = decode<CurrentProductProviderData>(std::string_view(each.json));
        ASSERT_TRUE(read.isSuccess()) << each.json;
        EXPECT_EQ(read.value().productsIdentifier, each.products) << each.json;
        EXPECT_TRUE(read.value().bindingIdentifiers.empty()) << each.json;
        EXPECT_EQ(read.value().currentProductIdentifier, "") << each.json;
    }
    EXPECT_TRUE(decode<CurrentProductProviderData>(std::string_view("[]")).isFailure());

    CurrentProductProviderData record("phones", "current.product");
    record.bindingIdentifiers = {{"Old", "old.list"}};
    const auto written = foundation::coding::encode(record, {.sortedKeys = true});
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(written.value(),
        R"({"bindingIdentifiers":[],"currentProductIdentifier":"current.product","productsIdentifier":"phones","variations":[]})");
}

TEST(CurrentProductProviderData, OnlyCurrentProductNodesNameTheirTwoIdentifiers)
{
    const auto node = currentProductNode(R"({"productsIdentifier": "p"})");
    EXPECT_EQ(currentProductProviderIdentifiers(*node), (std::vector<std::string>{"p", ""}));
    EXPECT_TRUE(currentProductProviderIdentifiers(*currentProductNode("[1]")).empty());
    auto other = currentProductNode(R"({"productsIdentifier": "p"})");
    other->setContent("carousel");
    EXPECT_TRUE(currentProductProviderIdentifiers(*other).empty());
    EXPECT_TRUE(currentProductProviderIdentifiers(ViewData()).empty());
}

TEST(CurrentProductManager, TheBoundTextNamesTheProductAndTheProductsListTheIdentifier)
{
    const ProductPackage world;
    const auto manager = CurrentProductProviderManager::shared(
        world.provider(), currentProductNode(settingsFor("phones", "current.product")));
    const auto product = manager->currentProduct();
    ASSERT_TRUE(product);
    EXPECT_EQ(product->customClassCode, "aa");
    EXPECT_EQ(product->customSubClassCode, "bb");
    EXPECT_EQ(product->customPPNCode, "");
    EXPECT_EQ(identifiersOf(manager->products()), (std::vector<std::string>{"AB=aa.bb", "Unknown=aa"}));
    // The class code alone is tried first.
    EXPECT_EQ(manager->currentProductIdentifier(), "aa");
    EXPECT_EQ(manager->compareToDevice(), "brellan.brellan11");
}

TEST(CurrentProductManager, TheIdentifierLadderTriesEachPresentCode)
{
    const struct {
        const char* bound;
        std::vector<std::string> products;
        std::optional<std::string> identifier;
    } cases[] = {
        {"aa..cc", {"aa..cc", "aa.cc"}, "aa..cc"},
        {"aa..cc", {"aa.cc"}, std::nullopt},
        {"aa.bb", {"aa.bb"}, "aa.bb"},
        {"aa.bb", {"zz"}, std::nullopt},
        {"aa.bb", {}, "aa.bb"},
        {"aa.bb.cc.dd", {}, "aa.bb.cc"},
    };
    for (const auto& each : cases) {
        std::vector<ContentDataDictionary> phones;
        for (const auto& identifier : each.products)
            phones.push_back(productDictionary(identifier, "P"));
        const ProductPackage world({}, each.bound, phones);
        const auto manager = CurrentProductProviderManager::shared(
            world.provider(), currentProductNode(settingsFor(phones.empty() ? "" : "phones", "current.product")));
        EXPECT_EQ(manager->currentProductIdentifier(), each.identifier) << each.bound << " " << each.products.size();
    }
}

TEST(CurrentProductManager, WithoutABoundTextTheFirstHeroProductIsCurrent)
{
    const ProductPackage world({Product{"Hero", "MPN", "hh", "ii", ""}});
    const auto manager
        = CurrentProductProviderManager::shared(world.provider(), currentProductNode(settingsFor("", "")));
    EXPECT_EQ(manager->currentProduct()->name, "Hero");
    EXPECT_EQ(manager->currentProductIdentifier(), "hh.ii");
    EXPECT_TRUE(manager->products().empty());

    const ProductPackage empty;
    const auto node = currentProductNode(settingsFor("phones", "nothing.bound"));
    const auto none = CurrentProductProviderManager::shared(empty.provider("own"), node);
    EXPECT_EQ(none->currentProduct(), std::nullopt);
    EXPECT_EQ(none->currentProductIdentifier(), std::nullopt);
    const CurrentProductProviderView view(none, node, empty.provider("own"));
    EXPECT_EQ(view.productIdentifier(), "own");
}

TEST(CurrentProductManager, OneManagerPerNodeFollowingTheNewestProviderUntilThePackageCloses)
{
    const ProductPackage world;
    const auto node = currentProductNode(settingsFor("phones", "current.product"));
    const auto first = world.provider();
    const auto second = world.provider();
    const auto manager = CurrentProductProviderManager::shared(first, node);
    EXPECT_EQ(CurrentProductProviderManager::shared(second, node), manager);
    EXPECT_EQ(manager->contentProvider(), second);
    const auto other = CurrentProductProviderManager::shared(first, currentProductNode("{}"));
    EXPECT_NE(other, manager);

    const ProductPackage elsewhere;
    const auto foreign = CurrentProductProviderManager::shared(elsewhere.provider(), currentProductNode("{}"));
    world.package()->close();
    EXPECT_FALSE(CurrentProductProviderManager::registered(node->statePropertyKey()));
    EXPECT_TRUE(CurrentProductProviderManager::registered(foreign->viewData()->statePropertyKey()));
}

TEST(CurrentProductManager, EnvironmentUpdatesUnderTheBindingsPrefixReRenderItsNodes)
{
    const ProductPackage world;
    std::vector<std::string> posted;
    const auto token = platform::NotificationCenter::defaultCenter().observe(
        std::string(vitrane::ui::contentProviderUpdatedNotification), {}, std::nullopt,
        [&](const platform::Notification& notification) {
            if (const auto* key = notification.object.get<std::string>())
                posted.push_back(*key);
        });
    const auto promo = currentProductNode(settingsFor("", "promo.hero"));
    const auto hero = currentProductNode(settingsFor("", "hero.promo"));
    const auto unbound = currentProductNode(settingsFor("", ""));
    for (const auto& node : {promo, hero, unbound})
        CurrentProductProviderManager::shared(world.provider(), node);

    const auto environment = std::string(vitrane::ui::ContentProviderUpdateInfo::environmentProviderIdentifier);
    vitrane::ui::postContentUpdate({environment, "promo."});
    EXPECT_EQ(posted, std::vector<std::string>{promo->statePropertyKey()});
    posted.clear();
    vitrane::ui::postContentUpdate({"some-other-provider", "promo."});
    vitrane::ui::postContentUpdate({"some-other-provider", std::nullopt});
    EXPECT_TRUE(posted.empty());
    // Without a prefix only bindings the environment handles count.
    vitrane::ui::postContentUpdate({environment, std::nullopt});
    EXPECT_TRUE(posted.empty());
}

TEST(CurrentProductContent, CollectionEntriesAreFoundByTheirFirstComponent)
{
    const ProductPackage world;
    auto& package = *world.package();
    const struct {
        const char* identifier;
        std::optional<std::string> value;
    } cases[] = {{"brellan.brellan11", "Compare phone"}, {"brellan", "Brellan"}, {"brellan.brellan12", "Other"},
        {"brellan.brellan13", std::nullopt}, {"brellan.brellan11.title", "Brellan"}, {"phones.x", std::nullopt},
        {"missing", std::nullopt}, {"", std::nullopt}};
    for (const auto& each : cases) {
        const auto found = findCollectionEntry(each.identifier, package);
        EXPECT_EQ(found ? found->value : std::nullopt, each.value) << each.identifier;
    }
}

// An identifier's parts are the non-empty pieces between its dots: "" has none and finds nothing,
// even a top-level dictionary without an identifier; ".x" is the one part "x"; "a..b" has two
// parts, so only a sub-dictionary of "a" named "a..b" would do.
TEST(CurrentProductContent, EmptyPiecesBetweenDotsAreNoParts)
{
    const ProductPackage world;
    const auto content = world.package()->currentContentData();
    content->contentDataDictionaries.insert(content->contentDataDictionaries.begin(),
        {productDictionary("", "unnamed"), productDictionary("x", "X"),
            productDictionary("a", "A", {}, {productDictionary("a.b", "A B")})});
    const struct {
        const char* identifier;
        std::optional<std::string> value;
    } cases[] = {{"", std::nullopt}, {".", std::nullopt}, {".x", "X"}, {"x.", "X"}, {"a..b", std::nullopt},
        {"a.b", "A B"}, {"a.b.c", "A"}};
    for (const auto& each : cases) {
        const auto found = findCollectionEntry(each.identifier, *world.package());
        EXPECT_EQ(found ? found->value : std::nullopt, each.value) << '"' << each.identifier << '"';
    }
}

TEST(CurrentProductContent, TheCompareDeviceIsReachedUnderItsPrefix)
{
    const ProductPackage world;
    const auto node = currentProductNode(settingsFor("phones", "current.product"), 2);
    node->setDisplayName("Current phone");
    node->views().front()->setCustomContentProviders({"older"});
    // Built as a page builds it; the children stay as they were.
    const auto provider = world.provider();
    const auto view = provider->customView(node, nullptr, nullptr);
    testsupport::drainMainLoop();
    EXPECT_EQ(node->views().front()->customContentProviders(), std::set<std::string>{"older"});
    const auto& providers = world.package()->customContentProviders();
    const auto key = node->statePropertyKey();
    ASSERT_EQ(providers.count(key), 1u);
    const auto& current = dynamic_cast<const CurrentProductContentProvider&>(*providers.at(key));
    EXPECT_EQ(current.displayName(), "Current phone");
    EXPECT_EQ(current.title(), "Current Product");
    EXPECT_EQ(current.currentProductIdentifier(), "aa");

    const auto value = [&](const std::string& identifier, std::optional<std::string> binding = std::nullopt) {
        const auto entry = current.contentEntry(identifier, std::move(binding), std::nullopt);
        return entry ? entry->value : std::nullopt;
    };
    EXPECT_EQ(value("compareDevice_brellan.brellan11.title"), "Brellan 11");
    EXPECT_EQ(value("compareDevice_other.device.title"), "Brellan 11");
    EXPECT_EQ(value("compareDevice_a.b.title", "x.y"), "Brellan 11");
    EXPECT_EQ(value("compareDevice_title", "x.y"), std::nullopt);
    EXPECT_EQ(value("brellan.brellan11.title"), std::nullopt);
    EXPECT_EQ(current.value("compareDevice_brellan.brellan11.title", std::nullopt, std::nullopt), std::nullopt);

    const auto dictionary = current.contentDictionary();
    EXPECT_EQ(dictionary.value, "Current Product");
    EXPECT_EQ(dictionary.identifier, key);
    ASSERT_EQ(dictionary.dictionaries->size(), 1u);
    const auto& compare = dictionary.dictionaries->front();
    EXPECT_EQ(compare.value, "Compare to device");
    EXPECT_EQ(compare.identifier, key + "_compare");
    ASSERT_EQ(compare.dictionaries->size(), 1u);
    EXPECT_EQ(compare.dictionaries->front().identifier, "compareDevice_brellan.brellan11");
    EXPECT_EQ(compare.dictionaries->front().entries->front().identifier, "compareDevice_brellan.brellan11.title");

    EXPECT_EQ(current.rebasedIdentifiers("aa.bb.price"), (std::set<std::string>{"aa.bb.price"}));
    EXPECT_EQ(current.rebasedIdentifiers("zz.yy.price"), (std::set<std::string>{"aa.bb.price", "aa.yy.price"}));
    EXPECT_EQ(current.rebasedIdentifiers("zz"), (std::set<std::string>{"zz"}));
    EXPECT_TRUE(current.rebasedIdentifiers("").empty());
}

TEST(CurrentProductContent, WithoutTheCompareDeviceTheDictionaryHasNoCompareBranch)
{
    const ProductPackage world({}, "aa.bb", {});
    const auto content = world.package()->currentContentData();
    erase_if(content->contentDataDictionaries, [](const auto& d) { return d.identifier == "brellan"; });
    const auto node = currentProductNode(settingsFor("", ""));
    const CurrentProductContentProvider current(CurrentProductProviderManager::shared(world.provider(), node));
    const auto dictionary = current.contentDictionary();
    EXPECT_TRUE(dictionary.dictionaries->empty());
    EXPECT_TRUE(current.rebasedIdentifiers("aa.price").empty());
}

TEST(CurrentProductView, NodesNamingTheProviderShowTheCurrentProductsContent)
{
    const ProductPackage world;
    const auto node = currentProductNode(settingsFor("phones", "current.product"), 0);
    auto text = std::make_shared<ViewData>(ViewType::text);
    text->setContent("xx.price");
    node->setViews({text});
    const auto provider = world.provider("own");
    // The page shows the node through the view factory, as any page does.
    auto page = std::make_shared<ViewData>(ViewType::vstack);
    page->setViews({node});
    platform::ui::ViewHost host(vitrane::ui::compositeView(page, provider->contentProvider()),
        platform::ui::Size{300, 200},
        platform::ui::EnvironmentValues().with<vitrane::ui::CompositeSettingsKey>(
            vitrane::ui::CompositeSettings::make()));
    ASSERT_TRUE(testsupport::ui::pumpUntilIdle(host));
    // The child is shown for the current product aa.
    EXPECT_NE(host.description().find("Text(\"$1\")"), std::string::npos) << host.description();

    // Elsewhere on the page, a node naming the provider takes the current product as its own.
    auto follower = std::make_shared<ViewData>(ViewType::text);
    follower->setContent("xx.price");
    EXPECT_EQ(provider->text("xx.price", *follower, {}), "$own");
    vitrane::ui::BindingConfiguration binding;
    binding.productProviderIdentifier = node->statePropertyKey();
    follower->setBindingConfiguration(binding);
    EXPECT_EQ(provider->productIdentifierFor(*follower), "aa");
    EXPECT_EQ(provider->text("xx.price", *follower, {}), "$1");
}

TEST(CurrentProductView, ANodeNamingItsOwnProviderDoesNotRecurse)
{
    const ProductPackage world;
    const auto node = currentProductNode(settingsFor("phones", "current.product"));
    vitrane::ui::BindingConfiguration binding;
    binding.productProviderIdentifier = node->statePropertyKey();
    node->setBindingConfiguration(binding);
    const auto provider = world.provider("own");
    provider->customView(node, nullptr, nullptr);
    const auto manager = CurrentProductProviderManager::registered(node->statePropertyKey());
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->currentProductIdentifier(), "aa");
}
