#include <gtest/gtest.h>

#include <unordered_set>

#include "content/model/CustomContentProvider.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/coding/Decoder.h"

using namespace vitrane::core;

namespace {

class KeyedDescriptor : public CustomContentEntryDescriptor {
public:
    explicit KeyedDescriptor(std::string key)
        : key_(std::move(key))
    {
    }
    static std::optional<KeyedDescriptor> make(std::string_view identifier)
    {
        constexpr std::string_view prefix = "shop.";
        if (!identifier.starts_with(prefix))
            return std::nullopt;
        return KeyedDescriptor(std::string(identifier.substr(prefix.size())));
    }
    std::string key() const override { return key_; }
    std::string identifier() const override { return "shop." + key_; }

private:
    std::string key_;
};

// Answers from a table of values keyed by the descriptor's key.
class TableProvider : public CustomContentProvider {
public:
    std::map<std::string, ContentEntryValue> values;
    std::vector<std::string> keys;

    std::string title() const override { return "Shop"; }
    std::string identifier() const override { return "shop_provider"; }
    std::optional<ContentEntryValue> value(std::string_view identifier, const std::optional<std::string>&,
        const std::optional<std::string>&) const override
    {
        const auto descriptor = KeyedDescriptor::make(identifier);
        if (!descriptor)
            return std::nullopt;
        const auto found = values.find(descriptor->key());
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override
    {
        std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> all;
        for (const auto& key : keys)
            all.push_back(std::make_shared<KeyedDescriptor>(key));
        return all;
    }
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view identifier) const override
    {
        auto descriptor = KeyedDescriptor::make(identifier);
        return descriptor ? std::make_shared<KeyedDescriptor>(*descriptor) : nullptr;
    }
};

} // namespace

TEST(CustomContentValues, CollectionEntriesMakeOneValueFieldPerText)
{
    const auto collection = collectionEntries({"A", "B"});
    ASSERT_EQ(collection.size(), 2u);
    EXPECT_EQ(collection[0], (std::vector<CollectionEntryDescriptor>{{"value", "A"}}));
    EXPECT_EQ(collection[1], (std::vector<CollectionEntryDescriptor>{{"value", "B"}}));
    EXPECT_TRUE(collectionEntries({}).empty());
}

TEST(CustomContentValues, EqualValuesHashAlikeAndAbsenceCounts)
{
    const ContentEntryValue text{"x", std::nullopt};
    const ContentEntryValue emptyText{"", std::nullopt};
    const ContentEntryValue emptyCollection{std::nullopt, CollectionValue{}};
    const ContentEntryValue none{};
    EXPECT_EQ(text, (ContentEntryValue{"x", std::nullopt}));
    EXPECT_NE(emptyText, none);
    EXPECT_NE(emptyCollection, none);
    std::unordered_set<ContentEntryValue> set{text, emptyText, emptyCollection, none, text};
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(text.hash(), (ContentEntryValue{"x", std::nullopt}).hash());
}

TEST(CustomContentValues, CollectionItemEntriesFollowTheNamingScheme)
{
    const CollectionValue collection{{{"name", "Red"}, {"code", "r"}}, {}};
    const auto items = makeCollectionItemEntries(collection, "x.list", "S", "list");
    ASSERT_EQ(items.size(), 2u);

    EXPECT_EQ(items[0].type, "public.collectionItem");
    EXPECT_EQ(items[0].title, "collectionItem1");
    EXPECT_EQ(items[0].identifier, "x.list.collectionItem1");
    EXPECT_FALSE(items[0].value);
    ASSERT_TRUE(items[0].collectionItemEntries);
    const auto& fields = *items[0].collectionItemEntries;
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].identifier, "x.list.collectionItem1.name");
    EXPECT_EQ(fields[0].value, "Red");
    EXPECT_EQ(fields[0].title, "list");
    EXPECT_EQ(fields[0].type, "public.text");
    EXPECT_EQ(fields[1].identifier, "x.list.collectionItem1.code");

    EXPECT_EQ(items[1].identifier, "x.list.collectionItem2");
    ASSERT_TRUE(items[1].collectionItemEntries);
    EXPECT_TRUE(items[1].collectionItemEntries->empty());
    for (const auto& item : items) {
        EXPECT_EQ(item.source, "S");
        for (const auto& field : *item.collectionItemEntries)
            EXPECT_EQ(field.source, "S");
    }
    // Not one of the content types an entry can be asked about.
    EXPECT_FALSE(fields[0].hasContentType(ContentDataEntry::ContentType::plainText));
}

TEST(CustomContentDefaults, EntryIsTitledByTheKeyAndPrefersText)
{
    TableProvider provider;
    provider.values["price"] = {"9", collectionEntries({"a"})};
    provider.values["colors"] = {std::nullopt, collectionEntries({"Red", "Blue"})};
    provider.values["nothing"] = {};

    const auto price = provider.contentEntry("shop.price", std::nullopt, std::nullopt);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->type, "public.text");
    EXPECT_EQ(price->title, "price");
    EXPECT_EQ(price->identifier, "shop.price");
    EXPECT_EQ(price->value, "9");
    EXPECT_EQ(price->source, "Shop");
    EXPECT_FALSE(price->collection);

    const auto colors = provider.contentEntry("shop.colors", std::nullopt, std::nullopt);
    ASSERT_TRUE(colors);
    EXPECT_EQ(colors->type, "public.collection");
    EXPECT_FALSE(colors->value);
    ASSERT_TRUE(colors->collection);
    ASSERT_EQ(colors->collection->size(), 2u);
    EXPECT_EQ((*colors->collection)[1].identifier, "shop.colors.collectionItem2");
    EXPECT_EQ((*(*colors->collection)[1].collectionItemEntries)[0].title, "colors");

    EXPECT_FALSE(provider.contentEntry("shop.nothing", std::nullopt, std::nullopt));
    EXPECT_FALSE(provider.contentEntry("shop.unknown", std::nullopt, std::nullopt));
    EXPECT_FALSE(provider.contentEntry("other.price", std::nullopt, std::nullopt));
}

TEST(CustomContentDefaults, DictionaryListsTheAnsweredDescriptorsInOrder)
{
    TableProvider provider;
    provider.values["b"] = {"2", std::nullopt};
    provider.values["a"] = {"1", std::nullopt};
    provider.values["none"] = {};
    provider.keys = {"b", "none", "a"};

    const auto dictionary = provider.contentDictionary();
    EXPECT_EQ(dictionary.value, "Shop");
    EXPECT_EQ(dictionary.title, "");
    EXPECT_EQ(dictionary.identifier, "shop_provider");
    ASSERT_TRUE(dictionary.entries);
    ASSERT_EQ(dictionary.entries->size(), 2u);
    EXPECT_EQ((*dictionary.entries)[0].identifier, "shop.b");
    EXPECT_EQ((*dictionary.entries)[1].identifier, "shop.a");
    EXPECT_EQ(dictionary.dictionaries, std::vector<ContentDataDictionary>{});
    EXPECT_FALSE(dictionary.imageArray);
    EXPECT_EQ(provider.displayName(), "Shop");
    EXPECT_TRUE(provider.hasEntryDescriptors());
    EXPECT_TRUE(provider.rebasedIdentifiers("anything").empty());
}

TEST(CustomContentPrefixing, EntryPrefixReachesEveryNestedIdentifier)
{
    ContentDataEntry field("public.text", "t", "a.collectionItem1.t", "v", "", false);
    ContentDataEntry item("public.collectionItem", "collectionItem1", "a.collectionItem1", std::nullopt, "", false);
    item.collectionItemEntries = std::vector{field};
    ContentDataEntry entry("public.collection", "a", "a", std::nullopt, "", false);
    entry.collection = std::vector{item};
    entry.customIdentifier = "custom";
    entry.collectionItemBinding = "bound";
    entry.imageArray = std::vector<ContentDataEntry>{};

    const auto prefixed = prefixingIdentifiers(entry, "k_");
    EXPECT_EQ(prefixed.identifier, "k_a");
    EXPECT_EQ((*prefixed.collection)[0].identifier, "k_a.collectionItem1");
    EXPECT_EQ((*(*prefixed.collection)[0].collectionItemEntries)[0].identifier, "k_a.collectionItem1.t");
    EXPECT_EQ(prefixed.customIdentifier, "custom");
    EXPECT_EQ(prefixed.collectionItemBinding, "bound");
    EXPECT_EQ(prefixed.imageArray, std::vector<ContentDataEntry>{});
    EXPECT_FALSE(prefixed.collectionItemEntries);
    EXPECT_EQ(prefixingIdentifiers(entry, ""), entry);
}

TEST(CustomContentPrefixing, DictionaryPrefixReachesEntriesImagesAndSubdictionaries)
{
    ContentDataDictionary child;
    child.identifier = "d.child";
    child.entries = std::vector{ContentDataEntry("public.plain-text", "e", "d.child.e", "v", "", false)};
    ContentDataDictionary dictionary;
    dictionary.value = "V";
    dictionary.title = "T";
    dictionary.identifier = "d";
    dictionary.imageArray = std::vector{ContentDataEntry("public.image", "i", "d.i", "i.png", "", false)};
    dictionary.dictionaries = std::vector{child};

    const auto prefixed = prefixingIdentifiers(dictionary, "k_");
    EXPECT_EQ(prefixed.identifier, "k_d");
    EXPECT_EQ(prefixed.value, "V");
    EXPECT_EQ(prefixed.title, "T");
    EXPECT_FALSE(prefixed.entries);
    EXPECT_EQ((*prefixed.imageArray)[0].identifier, "k_d.i");
    EXPECT_EQ((*prefixed.dictionaries)[0].identifier, "k_d.child");
    EXPECT_EQ((*(*prefixed.dictionaries)[0].entries)[0].identifier, "k_d.child.e");
    EXPECT_EQ(prefixingIdentifiers(dictionary, ""), dictionary);
}

namespace {

// Supplies everything but the raw value: it must not be a provider one can make.
class ValuelessProvider : public CustomContentProvider {
public:
    std::string title() const override { return "t"; }
    std::string identifier() const override { return "i"; }
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override { return {}; }
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view) const override
    {
        return nullptr;
    }
};

} // namespace

// No provider can reach a value it never answered, and providers are never decoded: both are
// refused when the program is built.
TEST(CustomContentDefaults, UnansweredValuesAndDecodedProvidersDoNotCompile)
{
    static_assert(std::is_abstract_v<ValuelessProvider>);
    static_assert(!CustomContentProviderType<ValuelessProvider>);
    static_assert(!std::is_constructible_v<PackageContentProvider, const foundation::coding::Decoder&>);
    static_assert(!std::is_default_constructible_v<PackageContentProvider>);
    SUCCEED();
}
