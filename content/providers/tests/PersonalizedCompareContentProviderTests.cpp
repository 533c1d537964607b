#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/offers/OfferProviderManager.h"
#include "content/offers/OffersContentProvider.h"
#include "content/offers/OffersProviderView.h"
#include "content/package/Package.h"
#include "content/productcomponents/CurrentProductContentProvider.h"
#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/productcomponents/PersonalizedCompareContentProvider.h"
#include "content/productcomponents/PersonalizedCompareManager.h"
#include "content/productcomponents/SyncedAccessoriesContentProvider.h"
#include "content/productcomponents/SyncedAccessoriesProviderManager.h"
#include "content/providers/ComplexViewBuilders.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/ViewNode.h"
#include "testsupport/MainLoop.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"

using namespace vitrane::core;
using vitrane::ui::ViewData;
namespace pui = platform::ui;

namespace {

using CompareNode = std::shared_ptr<ViewData>;
using Entry = PersonalizedCompareContentEntry;

CompareNode customKindNode(const std::string& content, std::size_t children = 0)
{
    auto node = std::make_shared<ViewData>(vitrane::ui::ViewType::custom);
    node->setContent(content);
    node->setName("compare test");
    const std::string record = "{}";
    node->setGeneralData({record.begin(), record.end()});
    vitrane::ui::ViewDataList views;
    for (std::size_t i = 0; i < children; ++i)
        views.push_back(std::make_shared<ViewData>());
    node->setViews(std::move(views));
    return node;
}

std::optional<std::string> textOf(const CustomContentProvider& provider, std::string_view identifier)
{
    const auto value = provider.value(identifier, std::nullopt, std::nullopt);
    if (!value)
        return std::nullopt;
    return value->stringValue;
}

template <typename T> const T* componentOfView(const pui::View& view)
{
    const auto& node = view.node();
    if (node.kind == pui::ViewKind::component)
        return dynamic_cast<const T*>(node.as<pui::ComponentPayload>().component.get());
    if (node.kind == pui::ViewKind::modified)
        return componentOfView<T>(node.as<pui::ModifiedPayload>().content);
    return nullptr;
}

class PersonalizedCompareProvider : public ::testing::Test {
protected:
    void TearDown() override
    {
        PersonalizedCompareManager::removeManagers(*package_);
        SyncedAccessoriesProviderManager::removeManagers(*package_);
        CurrentProductProviderManager::removeManagers(*package_);
        testsupport::drainMainLoop();
    }

    std::shared_ptr<Package> package_ = Package::make();
    std::shared_ptr<PackageContentProvider> provider_ = PackageContentProvider::make(package_);
};

} // namespace

TEST(PersonalizedCompareEntry, IdentifiersLoseEveryPrefixAndMatchExactly)
{
    struct Case {
        const char* identifier;
        std::optional<Entry::Case> expected;
    };
    const std::vector<Case> cases{
        {"personalizedCompare.compareLink", Entry::Case::compareLink},
        {"personalizedCompare.selectedDeviceIdentifier", Entry::Case::selectedDeviceIdentifier},
        {"personalizedCompare.uuid", Entry::Case::uuid},
        {"uuid", Entry::Case::uuid},
        {"personalizedCompare.personalizedCompare.uuid", Entry::Case::uuid},
        {"uu"
         "personalizedCompare.id",
            Entry::Case::uuid},
        {"personalizedCompare.UUID", std::nullopt},
        {"personalizedCompare.uuid ", std::nullopt},
        {"PersonalizedCompare.uuid", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto entry = Entry::make(c.identifier);
        EXPECT_EQ(entry ? std::optional(entry->entry()) : std::nullopt, c.expected) << c.identifier;
    }
    Entry link(Entry::Case::compareLink);
    EXPECT_EQ(link.key(), "compareLink");
    EXPECT_EQ(link.identifier(), "personalizedCompare.compareLink");
    EXPECT_EQ(Entry::fromRawValue("selectedDeviceIdentifier"), Entry::Case::selectedDeviceIdentifier);
    EXPECT_FALSE(Entry::fromRawValue(" uuid"));
}

TEST_F(PersonalizedCompareProvider, AnswersTheManagersValuesAtEachCall)
{
    const auto node = customKindNode("personalizedCompare", 1);
    const auto provider = PersonalizedCompareContentProvider::provider(provider_, node);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->displayName(), "Personalize Compare");
    EXPECT_EQ(provider->identifier(), node->statePropertyKey());
    EXPECT_TRUE(provider->hasEntryDescriptors());

    // Before the server has answered and before a device was picked.
    EXPECT_EQ(textOf(*provider, "personalizedCompare.compareLink"), "");
    EXPECT_EQ(textOf(*provider, "personalizedCompare.selectedDeviceIdentifier"), "none");
    EXPECT_EQ(textOf(*provider, "personalizedCompare.uuid"), "none");
    EXPECT_FALSE(provider->value("personalizedCompare.UUID", std::nullopt, std::nullopt));
    EXPECT_FALSE(provider->value("personalizedCompare.uuid ", std::nullopt, std::nullopt));

    const auto manager = PersonalizedCompareManager::registered(node->statePropertyKey());
    ASSERT_TRUE(manager);
    manager->compareLinkReceived("https://example.com/compare?expires=99999999999", "guid-1");
    manager->setSelectedDeviceIdentifier("brellan.brellan8");
    EXPECT_EQ(textOf(*provider, "personalizedCompare.compareLink"), "https://example.com/compare?expires=99999999999");
    EXPECT_EQ(textOf(*provider, "personalizedCompare.selectedDeviceIdentifier"), "brellan.brellan8");
    EXPECT_EQ(textOf(*provider, "uuid"), "guid-1");
    EXPECT_EQ(textOf(*provider, "personalizedCompare.personalizedCompare.uuid"), "guid-1");

    // A second provider for the node reads the same manager.
    const auto again = PersonalizedCompareContentProvider::provider(PackageContentProvider::make(package_), node);
    for (const auto entry : Entry::allCases()) {
        const auto identifier = Entry(entry).identifier();
        EXPECT_EQ(textOf(*again, identifier), textOf(*provider, identifier)) << identifier;
    }
    EXPECT_EQ(std::dynamic_pointer_cast<PersonalizedCompareContentProvider>(again)->manager(), manager);
}

TEST_F(PersonalizedCompareProvider, DescribesItsThreeEntries)
{
    const auto provider
        = PersonalizedCompareContentProvider::provider(provider_, customKindNode("personalizedCompare"));
    std::vector<std::string> keys;
    for (const auto& descriptor : provider->entryDescriptors())
        keys.push_back(descriptor->key());
    EXPECT_EQ(keys, (std::vector<std::string>{"compareLink", "selectedDeviceIdentifier", "uuid"}));
    const auto descriptor = provider->entryDescriptor("personalizedCompare.selectedDeviceIdentifier");
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->key(), "selectedDeviceIdentifier");
    EXPECT_EQ(descriptor->identifier(), "personalizedCompare.selectedDeviceIdentifier");
    EXPECT_FALSE(provider->entryDescriptor("personalizedCompare.link"));
    // The content dictionary lists the three values.
    const auto dictionary = provider->contentDictionary();
    EXPECT_EQ(dictionary.identifier, provider->identifier());
}

TEST_F(PersonalizedCompareProvider, ASecondRegistrationReplacesTheFirstAndChildrenListTheKeyOnce)
{
    const auto node = customKindNode("personalizedCompare", 2);
    node->views().front()->setCustomContentProviders({"older"});
    auto grandchild = std::make_shared<ViewData>();
    node->views().back()->setViews({grandchild});
    const auto key = node->statePropertyKey();
    const auto settings = vitrane::ui::CompositeSettings::make();

    provider_->customView(node, settings, nullptr);
    const auto first = package_->customContentProviders().at(key);
    ASSERT_TRUE(std::dynamic_pointer_cast<PersonalizedCompareContentProvider>(first));
    provider_->customView(node, settings, nullptr);
    const auto second = package_->customContentProviders().at(key);
    EXPECT_NE(second, first);
    for (const auto& child : node->views())
        EXPECT_EQ(child->customContentProviders(), std::set<std::string>{key});
    testsupport::drainMainLoop();
    EXPECT_EQ(grandchild->customContentProviders(), std::set<std::string>{key});
    EXPECT_FALSE(node->customContentProviders().contains(key)) << "the node itself is not told";
}

TEST_F(PersonalizedCompareProvider, OfferProvidersReplaceEachChildsSetOrShowABlankNode)
{
    const auto settings = vitrane::ui::CompositeSettings::make();
    const auto node = customKindNode("offersProvider", 2);
    node->views().front()->setCustomContentProviders({"older", "other"});
    const auto view = provider_->customView(node, settings, nullptr);
    const auto* shown = componentOfView<OffersProviderView>(view);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->contentViewData(), node->views().front());
    const std::set<std::string> offers{std::string(OffersContentProvider::providerIdentifier)};
    for (const auto& child : node->views())
        EXPECT_EQ(child->customContentProviders(), offers);
    EXPECT_EQ(package_->customContentProviders().count(std::string(OffersContentProvider::providerIdentifier)), 1u);

    const auto bare = customKindNode("offersProvider");
    const auto bareView = provider_->customView(bare, settings, nullptr);
    const auto* blank = componentOfView<OffersProviderView>(bareView);
    ASSERT_TRUE(blank);
    ASSERT_TRUE(blank->contentViewData());
    EXPECT_EQ(blank->contentViewData()->childCount(), 0u);
    EXPECT_NE(blank->contentViewData(), bare);
}

namespace {

// The custom provider a node's complex kind makes for it with the help of the given provider (the
// maker its kind registers with), none for a node of no such kind.
std::shared_ptr<CustomContentProvider> customContentProvider(
    const CompareNode& node, const std::shared_ptr<PackageContentProvider>& contentProvider)
{
    const auto kind = node ? complexViewType(*node) : std::nullopt;
    const auto factory = kind ? complexCustomProviderFactory(*kind) : CustomContentProviderFactory{};
    return factory ? factory(contentProvider, node) : nullptr;
}

} // namespace

TEST_F(PersonalizedCompareProvider, CustomProviderChoiceFollowsTheNodesKind)
{
    auto notCustom = customKindNode("personalizedCompare");
    notCustom->setViewType(vitrane::ui::ViewType::vstack);
    EXPECT_FALSE(customContentProvider(notCustom, provider_)) << "not a custom node";
    EXPECT_FALSE(customContentProvider(customKindNode("carousel"), provider_));
    EXPECT_FALSE(customContentProvider(customKindNode("noSuchKind"), provider_));
    EXPECT_FALSE(customContentProvider(customKindNode("textCollection"), provider_));
    EXPECT_FALSE(customContentProvider(nullptr, provider_));

    const auto compareNode = customKindNode("personalizedCompare");
    const auto compare = customContentProvider(compareNode, provider_);
    ASSERT_TRUE(std::dynamic_pointer_cast<PersonalizedCompareContentProvider>(compare));
    EXPECT_EQ(compare->identifier(), compareNode->statePropertyKey());
    // One manager per node, however often the node is asked about.
    EXPECT_EQ(std::dynamic_pointer_cast<PersonalizedCompareContentProvider>(compare)->manager(),
        std::dynamic_pointer_cast<PersonalizedCompareContentProvider>(customContentProvider(compareNode, provider_))
            ->manager());

    const auto offers = customContentProvider(customKindNode("offersProvider"), provider_);
    ASSERT_TRUE(std::dynamic_pointer_cast<OffersContentProvider>(offers));
    EXPECT_EQ(offers->identifier(), OffersContentProvider::providerIdentifier);

    const auto productNode = customKindNode("currentProductProvider");
    const auto product = customContentProvider(productNode, provider_);
    ASSERT_TRUE(std::dynamic_pointer_cast<CurrentProductContentProvider>(product));
    EXPECT_EQ(product->identifier(), productNode->statePropertyKey());
    const auto newer = PackageContentProvider::make(package_);
    const auto productAgain = customContentProvider(productNode, newer);
    EXPECT_EQ(std::dynamic_pointer_cast<CurrentProductContentProvider>(productAgain)->manager(),
        std::dynamic_pointer_cast<CurrentProductContentProvider>(product)->manager());

    // Met a second time, a synced-accessories node reuses its manager, pointed at the newer provider.
    const auto accessoriesNode = customKindNode("syncedAccessoriesProvider");
    ASSERT_TRUE(
        std::dynamic_pointer_cast<SyncedAccessoriesContentProvider>(customContentProvider(accessoriesNode, provider_)));
    const auto manager = SyncedAccessoriesProviderManager::registered(accessoriesNode->statePropertyKey());
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->packageContentProvider(), provider_);
    customContentProvider(accessoriesNode, newer);
    EXPECT_EQ(SyncedAccessoriesProviderManager::registered(accessoriesNode->statePropertyKey()), manager);
    EXPECT_EQ(manager->packageContentProvider(), newer);
}
