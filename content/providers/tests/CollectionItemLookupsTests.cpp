#include <gtest/gtest.h>

#include "content/package/Package.h"
#include "content/providers/CollectionItemLookups.h"
#include "content/providers/PackageContentProvider.h"
#include "testsupport/MainLoop.h"
#include "viewengine/node/ViewData.h"

using namespace vitrane::core;

namespace {

TEST(CollectionItemLookupTest, ItemFieldsByNumberAndTitle)
{
    const CollectionValue items{
        {{"name", "First"}, {"name", "Shadowed"}},
        {{"name", "Second"}},
    };
    const auto entry = EnvironmentContentEntry::publishedCollection("list");
    const std::string base = "environmentVariable.publishedCollection.list";
    struct LookupCase {
        std::string identifier;
        std::optional<std::string> value;
    };
    const std::vector<LookupCase> cases{
        {base + ".collectionItem1.name", "First"}, // the first field of the title wins
        {base + ".collectionItem2.name", "Second"},
        {base + ".collectionItem0.name", std::nullopt}, // stands before the first item
        {base + ".collectionItem3.name", std::nullopt}, // the item count itself
        {base + ".collectionItem1.size", std::nullopt},
        {base, std::nullopt},
        {"environmentVariable.publishedCollection.other.collectionItem1.name", std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(collectionItemValue(items, test.identifier, entry), test.value) << test.identifier;
}

TEST(CollectionItemLookupTest, FirstComponentsCompareExactly)
{
    EXPECT_TRUE(hasSameFirstComponent("products.phone.price", "products"));
    EXPECT_FALSE(hasSameFirstComponent("Products.phone", "products.phone"));
    EXPECT_TRUE(hasSameFirstComponent(".a", ".b"));
    EXPECT_TRUE(hasSameFirstComponent("", ""));
    EXPECT_FALSE(hasSameFirstComponent("a", ""));
}

TEST(CollectionItemLookupTest, EntryValuesGiveOneTextPerIdentifier)
{
    auto package = Package::make();
    ContentDataDictionary labels;
    labels.identifier = "labels";
    labels.entries
        = std::vector<ContentDataEntry>{ContentDataEntry("public.plain-text", "t", "title", "Hello", "", false)};
    auto content = std::make_shared<ContentData>();
    content->loadData({labels});
    package->contentDataForAllLocales()["en_US"] = content;
    const auto provider = PackageContentProvider::make(package);
    vitrane::ui::ViewData node;
    EXPECT_EQ(entryValues(*provider, {}, node), std::vector<std::string>{});
    EXPECT_EQ(entryValues(*provider, {"missing", "title"}, node), (std::vector<std::string>{"", "Hello"}));
    testsupport::drainMainLoop();
}

// Each value is the provider's own text lookup: lenient inside a product, and a subclass's own
// when it has one.
class BracketingProvider final : public PackageContentProvider {
public:
    using PackageContentProvider::PackageContentProvider;
    std::string text(std::string_view identifier, const vitrane::ui::ViewData& viewData,
        const vitrane::ui::StateProperties& stateProperties) const override
    {
        return "<" + PackageContentProvider::text(identifier, viewData, stateProperties) + ">";
    }
};

TEST(CollectionItemLookupTest, EntryValuesAreTheProvidersTexts)
{
    auto package = Package::make();
    ContentDataDictionary labels;
    labels.identifier = "labels";
    labels.entries
        = std::vector<ContentDataEntry>{ContentDataEntry("public.plain-text", "a.x.y", "a.x.y", "Hello", "", false)};
    auto content = std::make_shared<ContentData>();
    content->loadData({labels});
    package->contentDataForAllLocales()[package->currentLocale()] = content;
    vitrane::ui::ViewData node;

    // Inside the product "a.b" the entry of "a.x.y" is not the product's own, yet text finds it.
    const auto inProduct = PackageContentProvider::make(package, std::nullopt, "a.b");
    EXPECT_EQ(inProduct->text("a.x.y", node, {}), "Hello");
    EXPECT_EQ(entryValues(*inProduct, {"a.x.y", "a.b.none"}, node), (std::vector<std::string>{"Hello", ""}));

    const auto bracketing
        = PackageContentProvider::make<BracketingProvider>(package, std::nullopt, std::nullopt, nullptr, std::nullopt);
    EXPECT_EQ(entryValues(*bracketing, {"a.x.y", "missing"}, node), (std::vector<std::string>{"<Hello>", "<>"}));
    testsupport::drainMainLoop();
}

} // namespace
