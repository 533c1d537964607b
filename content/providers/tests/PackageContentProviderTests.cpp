#include <gtest/gtest.h>

#include "content/components/Component.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/providers/ComplexViewType.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/MainLoop.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/WebViewInfo.h"

using namespace vitrane::core;
using vitrane::ui::ContentProviderConfiguration;
using vitrane::ui::ViewData;

namespace {

Country scopingCountry(std::string two, std::string three)
{
    Country country;
    country.countryName = two;
    country.countryCode2L = std::move(two);
    country.countryCode3L = std::move(three);
    return country;
}

void showStoreOf(Package& package, const Country& country)
{
    Store store = Store::defaultStore();
    store.country = country;
    package.setStore(store);
}

// Another kind of provider, as views may hand in.
struct ForeignProvider {
    virtual ~ForeignProvider() = default;
};

class PackageContentProviderTest : public ::testing::Test {
protected:
    void TearDown() override { testsupport::drainMainLoop(); }

    std::shared_ptr<Package> package = Package::make();
};

} // namespace

TEST_F(PackageContentProviderTest, ScopingToAnItemMakesANewProviderWithTheReceiversProduct)
{
    const auto provider = PackageContentProvider::make(package, std::nullopt, "product-1");
    ContentProviderConfiguration configuration;
    configuration.itemIdentifier = "list.collectionItem2";

    const auto scoped = provider->configuredContentProvider(provider, configuration);
    ASSERT_NE(scoped, provider);
    EXPECT_EQ(scoped->bindingIdentifier(), "list.collectionItem2");
    EXPECT_EQ(scoped->productIdentifier(), "product-1");
    EXPECT_EQ(scoped->package(), package);
    EXPECT_EQ(scoped->contentConfiguration(), configuration);
    EXPECT_FALSE(provider->contentConfiguration());
}

TEST_F(PackageContentProviderTest, ScopingToAllItemsOnlyKeepsTheObjectWithTheMergedConfiguration)
{
    const auto provider = PackageContentProvider::make(package);
    ContentProviderConfiguration own;
    own.productIdentifier = "p";
    provider->setContentConfiguration(own);

    ContentProviderConfiguration allItems;
    allItems.allItemsIdentifiers = std::vector<std::string>{"a", "b"};
    const auto same = provider->configuredContentProvider(provider, allItems);
    EXPECT_EQ(same, provider);
    ASSERT_TRUE(same->contentConfiguration());
    EXPECT_EQ(same->contentConfiguration()->allItemsIdentifiers, allItems.allItemsIdentifiers);
    EXPECT_EQ(same->contentConfiguration()->productIdentifier, "p");

    // A merge that sets only the item keeps the receiver's product, and makes no product copy.
    ContentProviderConfiguration item;
    item.itemIdentifier = "x";
    const auto scoped = provider->configuredContentProvider(provider, item);
    EXPECT_EQ(scoped->contentConfiguration()->productIdentifier, "p");
    EXPECT_EQ(scoped->contentConfiguration()->itemIdentifier, "x");
    EXPECT_EQ(provider->mergedConfiguration(item), *scoped->contentConfiguration());
    EXPECT_FALSE(scoped->productIdentifier());
}

TEST_F(PackageContentProviderTest, ScopingAProductCopiesAfterTheItem)
{
    const auto provider = PackageContentProvider::make(package, "root", std::nullopt, nullptr, "qr");
    ContentProviderConfiguration both;
    both.itemIdentifier = "item";
    both.productIdentifier = "phone";
    const auto scoped = provider->configuredContentProvider(provider, both);
    EXPECT_EQ(scoped->bindingIdentifier(), "item");
    EXPECT_EQ(scoped->productIdentifier(), "phone");
    EXPECT_EQ(scoped->qrCodeUrl(), "qr");
}

TEST_F(PackageContentProviderTest, AProviderOfAnotherTypeComesBackUnchanged)
{
    const auto provider = PackageContentProvider::make(package);
    const auto foreign = std::make_shared<ForeignProvider>();
    ContentProviderConfiguration configuration;
    configuration.itemIdentifier = "x";
    EXPECT_EQ(provider->configuredContentProvider(foreign, configuration), foreign);
    EXPECT_FALSE(provider->contentConfiguration());
}

TEST_F(PackageContentProviderTest, ViewDataLookupPrefersComponentsToPages)
{
    const auto shared = foundation::UUID::random();
    const auto page = Page::make(shared);
    const auto pageTree = std::make_shared<ViewData>();
    page->setDecodedViewData(pageTree);
    const auto other = Page::make(foundation::UUID::random());
    const auto otherTree = std::make_shared<ViewData>();
    other->setDecodedViewData(otherTree);
    const auto component = Component::make(shared);
    const auto componentTree = std::make_shared<ViewData>();
    component->setDecodedViewData(componentTree);
    other->addComponent(component);
    package->addPages({page, other});

    const auto provider = PackageContentProvider::make(package);
    EXPECT_EQ(provider->viewData(shared.uuidString()), componentTree);
    EXPECT_EQ(provider->viewData(other->identifierString()), otherTree);
    EXPECT_EQ(provider->viewData("not a uuid"), nullptr);
    EXPECT_EQ(provider->viewData(foundation::UUID::random().uuidString()), nullptr);
}

TEST_F(PackageContentProviderTest, WebContentPathPutsTheStoresCountryInFront)
{
    showStoreOf(*package, Country::unitedStates());
    const auto provider = PackageContentProvider::make(package);
    const std::string folder = "/" + package->manifest.packageWebsitesName() + "/";
    struct Case {
        std::string basePath;
        std::string expected;
    };
    for (const auto& [basePath, expected] : std::vector<Case>{{"CA_shop", "US_shop"}, {"CA_", "CA_"},
             {"ca_shop", "ca_shop"}, {"CAN_shop", "CAN_shop"}, {"US_a_b", "US_a_b"}, {"", ""}}) {
        ViewData node;
        node.setWebViewInfo(vitrane::ui::WebViewInfo(basePath, "", ""));
        EXPECT_EQ(provider->webContentPath(node), folder + expected) << basePath;
    }
    EXPECT_EQ(package->manifest.packageWebsitesName(), "websites");
}

TEST_F(PackageContentProviderTest, FontOverrideStopsAtTheFirstModelOfTheCountry)
{
    const auto canada = scopingCountry("CA", "CAN");
    const auto settings = package->settings();
    settings->setCountries({Country::unitedStates(), canada});
    const auto model = [](const Country& country, std::string family) {
        auto font = std::make_shared<CustomFontModel>();
        font->setCountry(country);
        font->setFontFamilyName(std::move(family));
        return font;
    };
    settings->setFontOverrideModels({model(canada, "Serif"), model(Country::unitedStates(), "System"),
        model(Country::unitedStates(), "Helvetica")});
    showStoreOf(*package, Country::unitedStates());
    const auto provider = PackageContentProvider::make(package);
    EXPECT_EQ(provider->fontFamilyOverride(), std::nullopt);

    showStoreOf(*package, canada);
    EXPECT_EQ(provider->fontFamilyOverride(), "Serif");

    // A store whose country the settings do not serve gets no override.
    settings->setCountries({Country::unitedStates()});
    showStoreOf(*package, canada);
    if (package->store().country == canada) {
        EXPECT_EQ(provider->fontFamilyOverride(), std::nullopt);
    }
}

TEST_F(PackageContentProviderTest, ContextAnswersReadTheCurrentPackage)
{
    const auto provider = PackageContentProvider::make(package);
    EXPECT_EQ(provider->heroProductCode(), "");
    EXPECT_EQ(provider->bindingIdentifierOrEmpty(), "");
    EXPECT_FALSE(provider->isScreenReaderRunning());

    Product hero;
    hero.customClassCode = "phone";
    hero.customPPNCode = "pro";
    Product second;
    second.customClassCode = "tablet";
    package->setHeroProducts({hero, second});
    EXPECT_EQ(provider->heroProductCode(), "phone.pro");

    showStoreOf(*package, Country::unitedStates());
    EXPECT_EQ(provider->storeCountryCode(), "US");
    package->setCurrentLocale("fr_CA");
    EXPECT_EQ(provider->currentLocale(), "fr_CA");

    const auto scoped = PackageContentProvider::make(package, "item", "prod");
    EXPECT_EQ(scoped->bindingIdentifierOrEmpty(), "item");
    EXPECT_EQ(scoped->productIdentifierFor(ViewData()), "prod");
    EXPECT_EQ(scoped->settingQRCodeURL("https://example.invalid/q"), scoped);
    EXPECT_EQ(scoped->qrCodeUrl(), "https://example.invalid/q");
}

TEST_F(PackageContentProviderTest, UsesCustomContentTestsBindingsAgainstThePrefix)
{
    const auto provider = PackageContentProvider::make(package);
    ViewData bound;
    bound.setContent("environmentVariable.countryName");
    ViewData plain;
    plain.setContent("products.phone.name");
    EXPECT_TRUE(provider->usesCustomContent(bound, std::string("environmentVariable.")));
    EXPECT_FALSE(provider->usesCustomContent(plain, std::string("environmentVariable.")));
}

TEST_F(PackageContentProviderTest, EmptyEntryAndCollectionIdentifiers)
{
    const auto& empty = PackageContentProvider::emptyContentDataEntry();
    EXPECT_EQ(&empty, &PackageContentProvider::emptyContentDataEntry());
    EXPECT_EQ(empty.type, "");
    EXPECT_FALSE(empty.dynamic);
    EXPECT_FALSE(empty.value);
    EXPECT_FALSE(empty.collection);
    EXPECT_TRUE(PackageContentProvider::isCollectionIdentifier("a.collection.1"));
    EXPECT_FALSE(PackageContentProvider::isCollectionIdentifier("x.collection"));
}

TEST_F(PackageContentProviderTest, ListingsNameWhatThePackageHolds)
{
    package->assets = {Asset{"hero", "file:///p/assets/hero.png", Asset::AssetType::image},
        Asset{"intro", "file:///p/assets/clips/intro.mov", Asset::AssetType::video}};
    package->websites = {Website{"shop", "file:///p/websites/shop"}};
    package->strings = {{"greeting", "Hi"}};
    const auto page = Page::make("Home");
    const auto component = Component::make(foundation::UUID::random());
    component->settings->setName("Banner");
    page->addComponent(component);
    package->addPages({page});

    const auto provider = PackageContentProvider::make(package);
    EXPECT_EQ(provider->assetNames(), (std::vector<std::string>{"hero", "intro"}));
    EXPECT_EQ(provider->videoAssetNames(), std::vector<std::string>{"intro.mov"});
    EXPECT_EQ(provider->websiteNames(), std::vector<std::string>{"shop"});
    EXPECT_EQ(provider->stringKeys(), std::vector<std::string>{"greeting"});
    EXPECT_EQ(provider->componentNames(), std::vector<std::string>{"Banner"});
    EXPECT_EQ(provider->pageAndComponentNames(), (std::vector<std::string>{"Home", "Banner"}));
}

TEST(RebasedIdentifier, MovesTheTailOntoThePrefix)
{
    struct Case {
        const char* identifier;
        const char* prefix;
        const char* expected;
    };
    for (const auto& c : {Case{"a.b.c.d", "x.y", "x.y.c.d"}, Case{"a.b.c.d", "w.x.y.z", "a.b.c.d"},
             Case{"a.b.c.", "x.y", "x.y.c."}, Case{"", "x.y", ""}, Case{"a.b", "x.y.z", "a.b"},
             Case{"a.b.c", "x.y", "x.y.c"}, Case{"a.b.c", "", ".b.c"}}) {
        EXPECT_EQ(rebasedIdentifier(c.identifier, c.prefix), c.expected) << c.identifier << " onto " << c.prefix;
    }
}

TEST(ComplexViewKinds, RawValuesAreMatchedExactly)
{
    const auto all = allComplexViewTypes();
    EXPECT_EQ(all.size(), 18u);
    EXPECT_EQ(all.front(), ComplexViewType::carousel);
    EXPECT_EQ(all.back(), ComplexViewType::runtimeURLGenerator);
    for (const auto type : all)
        EXPECT_EQ(complexViewType(rawValue(type)), type);
    EXPECT_EQ(complexViewType("collectionPicker"), ComplexViewType::collectionPicker);
    for (const char* text : {"CollectionPicker", " collectionPicker", "", "Carousel"})
        EXPECT_FALSE(complexViewType(std::string_view(text))) << text;

    ViewData text(vitrane::ui::ViewType::text);
    text.setContent("carousel");
    EXPECT_FALSE(complexViewType(text));
    ViewData custom(vitrane::ui::ViewType::custom);
    custom.setContent("carousel");
    custom.setName("anything");
    EXPECT_EQ(complexViewType(custom), ComplexViewType::carousel);
}
