#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "content/package/Package.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/MainLoop.h"
#include "viewengine/actions/ContentActionStore.h"
#include "viewengine/engine/UserSession.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

using namespace vitrane::core;
using ContentType = EnvironmentContentProvider::ContentType;

// A node cannot make the shared provider: the type offers no factory to register.
static_assert(!CustomContentProviderType<EnvironmentContentProvider>);

namespace {

// The environment provider's update notifications, with the thread each came on.
class EnvironmentUpdateSpy {
public:
    EnvironmentUpdateSpy()
        : observation_(platform::NotificationCenter::defaultCenter().observe(
            std::string(vitrane::ui::customContentUpdatedNotification), {}, std::nullopt,
            [this](const platform::Notification& notification) {
                const auto* info = vitrane::ui::contentUpdateInfo(notification);
                if (!info || info->providerIdentifier != EnvironmentContentProvider::providerIdentifier)
                    return;
                const std::lock_guard lock(mutex_);
                prefixes_.push_back(info->updatedContentPrefix.value_or("<none>"));
                onMainThread_ = onMainThread_ && platform::DispatchQueue::isMainThread();
            }))
    {
    }
    std::vector<std::string> prefixes() const
    {
        const std::lock_guard lock(mutex_);
        return prefixes_;
    }
    bool allOnMainThread() const
    {
        const std::lock_guard lock(mutex_);
        return onMainThread_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> prefixes_;
    bool onMainThread_ = true;
    platform::AnyCancellable observation_;
};

ContentDataEntry environmentTextEntry(const std::string& identifier, const std::string& value)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, value, "", false);
}

vitrane::ui::ContentAction defaultAction(std::string name, std::string binding)
{
    vitrane::ui::ContentAction action;
    action.propertyName = std::move(name);
    action.propertyBinding = std::move(binding);
    return action;
}

// A package of a real store, with content in two locales and a default custom entry "device".
std::shared_ptr<Package> environmentPackage(const std::string& defaultDevice)
{
    auto package = Package::make();
    Store store = Store::defaultStore();
    store.storeName = "Main Street";
    store.storeNumber = "R001";
    package->setStore(store);
    package->hostDeviceMPN = "HOST1";
    ContentDataDictionary products;
    products.identifier = "products";
    products.title = "Products";
    products.entries = std::vector<ContentDataEntry>{environmentTextEntry("products.phone1.price", "999"),
        environmentTextEntry("products.phone2.price", "499"), environmentTextEntry("price", "plain price"),
        environmentTextEntry("products.phone1", "Phone One")};
    auto english = std::make_shared<ContentData>();
    english->loadData({products});
    auto french = std::make_shared<ContentData>();
    french->loadData({});
    package->contentDataForAllLocales()["en_US"] = english;
    package->contentDataForAllLocales()["fr_FR"] = french;
    package->contentActionStore->setActions({defaultAction("device", defaultDevice)});
    return package;
}

const CollectionValue colours{
    {{"name", "Red"}, {"code", "R"}},
    {{"name", "Blue"}, {"code", "B"}},
};

class EnvironmentContentProviderTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The provider lives for the whole process: leave it as the next test expects to find it.
        const auto shared = EnvironmentContentProvider::provider(nullptr);
        for (const auto* key : {"device", "colours", "greeting", "environmentVariable", "scope"})
            shared->clearEntry(key, false);
        testsupport::drainMainLoop();
    }

    std::shared_ptr<Package> package_ = environmentPackage("products.phone1");
    std::shared_ptr<EnvironmentContentProvider> provider_ = EnvironmentContentProvider::provider(package_);
};

TEST_F(EnvironmentContentProviderTest, EnvironmentEntriesComeFromThePackage)
{
    const auto country = provider_->contentEntry("environmentVariable.countryName.short", std::nullopt, std::nullopt);
    ASSERT_TRUE(country);
    EXPECT_EQ(country->identifier, "environmentVariable.countryName");
    EXPECT_EQ(country->title, "countryName");
    EXPECT_EQ(country->type, "public.text");
    EXPECT_EQ(country->source, "Environment Variables");
    EXPECT_EQ(country->value, "United States");

    const std::vector<std::pair<std::string, std::string>> texts{
        {"environmentVariable.countryCode", "US"}, {"environmentVariable.storeName", "Main Street"},
        {"environmentVariable.storeNumber", "R001"}, {"environmentVariable.locale", "en_US"},
        {"environmentVariable.hostDeviceMPN", "HOST1"},
        {"environmentVariable.heroCustomClassCode", ""}, // no hero: an empty value, not nothing
    };
    for (const auto& [identifier, text] : texts) {
        const auto entry = provider_->contentEntry(identifier, std::nullopt, std::nullopt);
        ASSERT_TRUE(entry) << identifier;
        EXPECT_EQ(entry->value, text) << identifier;
    }
    const auto heroes = provider_->contentEntry("environmentVariable.heroProductMpns", std::nullopt, std::nullopt);
    ASSERT_TRUE(heroes);
    EXPECT_EQ(heroes->type, "public.collection");
    EXPECT_EQ(heroes->collection, std::vector<ContentDataEntry>{});

    package_->setHeroProducts({Product{"Phone", "MPN1", "P", "", "X"}, Product{"Pad", "MPN2", "D", "A", ""}});
    EXPECT_EQ(
        provider_->contentEntry("environmentVariable.heroFullCustomPPNCode", std::nullopt, std::nullopt)->value, "P.X");
    EXPECT_EQ(
        provider_->contentEntry("environmentVariable.heroProductMpns.collectionItem2.value", std::nullopt, std::nullopt)
            ->value,
        "MPN2");

    const auto disclaimers
        = provider_->contentEntry("environmentVariable.legalDisclaimers", std::nullopt, std::nullopt);
    ASSERT_TRUE(disclaimers && disclaimers->collection);
    ASSERT_EQ(disclaimers->collection->size(), 1U);
    ASSERT_EQ(disclaimers->collection->front().collectionItemEntries->size(), 1U);
    EXPECT_EQ(disclaimers->collection->front().collectionItemEntries->front().value, "Dynamic Legal Disclaimers");
    EXPECT_EQ(
        provider_
            ->contentEntry("environmentVariable.legalDisclaimers.collectionItem1.value", std::nullopt, std::nullopt)
            ->value,
        "Dynamic Legal Disclaimers");

    // The browsing dictionary lists the fixed entries in their own order: the disclaimers twelfth.
    const auto dictionary = provider_->contentDictionary();
    ASSERT_EQ(dictionary.entries->size(), 15U);
    EXPECT_EQ((*dictionary.entries)[11].identifier, "environmentVariable.legalDisclaimers");
    EXPECT_EQ(dictionary.identifier, "environment-runtime-variables");

    // Without its package the provider answers no environment values.
    package_.reset();
    EXPECT_FALSE(provider_->contentEntry("environmentVariable.countryName", std::nullopt, std::nullopt));
    EXPECT_TRUE(provider_->subdictionaries().empty());
}

TEST_F(EnvironmentContentProviderTest, PublishedCollectionsAnswerTheWholeAndTheirItems)
{
    provider_->setCustomEntry("", colours, false, ContentType::publishedCollection, "colours", true);
    const std::string base = "environmentVariable.publishedCollection.colours";

    const auto whole = provider_->contentEntry(base, std::nullopt, std::nullopt);
    ASSERT_TRUE(whole && whole->collection);
    EXPECT_EQ(whole->type, "public.collection");
    EXPECT_EQ(whole->collection->size(), 2U);

    const auto second = provider_->contentEntry(base + ".collectionItem2.name", std::nullopt, std::nullopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value, "Blue");
    EXPECT_EQ(second->identifier, base);
    for (const auto* item : {".collectionItem0.name", ".collectionItem3.name"})
        EXPECT_FALSE(provider_->contentEntry(base + item, std::nullopt, std::nullopt)) << item;

    // Read from within the second item, a template bound to the first item reads the second.
    EXPECT_EQ(provider_->contentEntry(base + ".collectionItem1.name", base + ".collectionItem2", std::nullopt)->value,
        "Blue");

    // A field the item lacks ends the search: no custom key is tried.
    provider_->setCustomEntry("price", {}, false, ContentType::content, "environmentVariable", false);
    EXPECT_FALSE(provider_->contentEntry(base + ".collectionItem1.size", std::nullopt, std::nullopt));

    provider_->setCustomEntry("hello", {}, false, ContentType::publishedString, "greeting", true);
    EXPECT_EQ(
        provider_->contentEntry("environmentVariable.publishedString.greeting", std::nullopt, std::nullopt)->value,
        "hello");
    const auto published = provider_->subdictionaries().front();
    EXPECT_EQ(published.identifier, "environment.publishedValues");
    EXPECT_EQ(published.entries->size(), 2U);
}

TEST_F(EnvironmentContentProviderTest, CustomEntriesRepointBindingsIntoTheContent)
{
    struct Case {
        std::string identifier;
        std::optional<std::string> binding;
        std::optional<std::string> product;
        std::string expected; // "" for the shared empty entry
    };
    const std::vector<Case> cases{
        {"device_products.phoneX.price", std::nullopt, std::nullopt, "products.phone1.price"},
        {"device_price", std::nullopt, std::nullopt, "price"}, // fewer parts than the target: unchanged
        {"device_products.phoneX", std::nullopt, std::nullopt, "products.phone1"},
        {"device_products.phoneX.cost", std::nullopt, std::nullopt, ""},
        {"deviceprice", std::nullopt, std::nullopt, ""}, // a plain prefix is followed; nothing to remove
    };
    for (const auto& test : cases) {
        const auto entry = provider_->contentEntry(test.identifier, test.binding, test.product);
        ASSERT_TRUE(entry) << test.identifier;
        if (test.expected.empty())
            EXPECT_EQ(*entry, PackageContentProvider::emptyContentDataEntry()) << test.identifier;
        else
            EXPECT_EQ(entry->identifier, test.expected) << test.identifier;
    }
    EXPECT_FALSE(provider_->contentEntry("other_price", std::nullopt, std::nullopt));

    // Set for the current device, the target follows the asking provider's product.
    provider_->setCustomEntry("products.phone1", {}, true, ContentType::content, "device", false);
    EXPECT_EQ(provider_->contentEntry("device_products.phoneX.price", std::nullopt, "products.phone2")->identifier,
        "products.phone2.price");

    EXPECT_TRUE(provider_->handles("device_price"));
    EXPECT_FALSE(provider_->handles("deviceprice"));
    EXPECT_TRUE(provider_->handles("environmentVariable.anything"));

    // A package content provider without a prefix counts the bindings the environment handles.
    const auto content = PackageContentProvider::make(package_);
    vitrane::ui::ViewData bound;
    bound.setContent("device_price");
    vitrane::ui::ViewData plain;
    plain.setContent("deviceprice");
    EXPECT_TRUE(content->usesCustomContent(bound, std::nullopt));
    EXPECT_FALSE(content->usesCustomContent(plain, std::nullopt));

    // The dictionary of the custom entry: the entry it points to, under its key.
    const auto dictionaries = provider_->subdictionaries();
    ASSERT_EQ(dictionaries.size(), 2U);
    EXPECT_EQ(dictionaries[1].identifier, "device");
    ASSERT_EQ(dictionaries[1].entries->size(), 1U);
    EXPECT_EQ(dictionaries[1].entries->front().identifier, "device_products.phone1");
}

TEST_F(EnvironmentContentProviderTest, SettingAndClearingValues)
{
    EnvironmentUpdateSpy spy;
    provider_->setCustomEntry("products.phone9", {}, false, ContentType::content, "device", true);
    provider_->setCustomEntry("products.phone9", {}, false, ContentType::content, "device", true);
    provider_->setCustomEntry("products.phone9", {}, false, ContentType::content, "", true);
    EXPECT_EQ(spy.prefixes(), (std::vector<std::string>{"device_"}));

    // A runtime value survives a change of package.
    auto other = environmentPackage("products.phone2");
    EXPECT_EQ(EnvironmentContentProvider::provider(other)->customEntry("device")->identifier, "products.phone9");

    // Cleared through setCustomEntry: the current package's default is back at once.
    provider_->setCustomEntry("", {}, false, ContentType::content, "device", true);
    EXPECT_EQ(provider_->customEntry("device")->identifier, "products.phone2");

    // Cleared alone: no entry until the next refresh.
    provider_->setCustomEntry("products.phone9", {}, false, ContentType::content, "device", false);
    provider_->clearEntry("device", true);
    EXPECT_FALSE(provider_->customEntry("device"));
    provider_->refreshCustomEntries();
    EXPECT_EQ(provider_->customEntry("device")->identifier, "products.phone2");
    EXPECT_EQ(spy.prefixes(), (std::vector<std::string>{"device_", "device_", "device_"}));

    // An empty value with a collection is stored.
    provider_->setCustomEntry("", colours, false, ContentType::publishedCollection, "colours", true);
    EXPECT_EQ(spy.prefixes().back(), "environmentVariable.publishedCollection.colours");
}

TEST_F(EnvironmentContentProviderTest, ASessionResetClearsPublishedValuesOnTheMainQueue)
{
    EnvironmentUpdateSpy spy;
    provider_->setCustomEntry("hello", {}, false, ContentType::publishedString, "greeting", false);
    const std::string greeting = "environmentVariable.publishedString.greeting";

    // Posted from another thread: views keep reading the values until the main queue clears them.
    std::thread([] {
        platform::NotificationCenter::defaultCenter().post(std::string(vitrane::ui::userSessionResetNotification));
    }).join();
    EXPECT_TRUE(provider_->contentEntry(greeting, std::nullopt, std::nullopt));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return !spy.prefixes().empty(); }));
    testsupport::drainMainLoop();

    EXPECT_FALSE(provider_->contentEntry(greeting, std::nullopt, std::nullopt));
    EXPECT_EQ(spy.prefixes(), (std::vector<std::string>{"environmentVariable.publishedString"}));
    EXPECT_TRUE(spy.allOnMainThread());
    // Custom entries remain.
    EXPECT_TRUE(provider_->customEntry("device"));
}

} // namespace
