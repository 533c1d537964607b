#include "content/model/CustomContentProvider.h"

#include "content/support/HashCombine.h"

namespace vitrane::core {

namespace {

constexpr std::string_view textType = "public.text";
constexpr std::string_view collectionType = "public.collection";
constexpr std::string_view collectionItemType = "public.collectionItem";

ContentDataEntry plainEntry(std::string_view type, std::string title, std::string identifier,
    std::optional<std::string> value, std::string_view source)
{
    return ContentDataEntry(
        std::string(type), std::move(title), std::move(identifier), std::move(value), std::string(source), false);
}

// A list of entries held as an optional, in line or out of line.
template <typename Entries> void prefixEach(Entries& entries, std::string_view prefix)
{
    if (!entries)
        return;
    for (auto& entry : *entries)
        entry = prefixingIdentifiers(entry, prefix);
}

} // namespace

std::size_t CollectionEntryDescriptor::hash() const
{
    return hashOf(title, value);
}

std::size_t ContentEntryValue::hash() const
{
    std::size_t seed = hashOf(stringValue);
    hashCombine(seed, collectionValue.has_value());
    if (collectionValue) {
        for (const auto& item : *collectionValue) {
            hashCombine(seed, item.size());
            for (const auto& field : item)
                hashCombine(seed, field.hash());
        }
    }
    return seed;
}

std::string CustomContentProvider::displayName() const
{
    return title();
}

bool CustomContentProvider::hasEntryDescriptors() const
{
    return true;
}

ContentDataDictionary CustomContentProvider::contentDictionary() const
{
    std::vector<ContentDataEntry> entries;
    for (const auto& descriptor : entryDescriptors()) {
        if (!descriptor)
            continue;
        if (auto entry = contentEntry(descriptor->identifier(), std::nullopt, std::nullopt))
            entries.push_back(std::move(*entry));
    }
    ContentDataDictionary dictionary;
    dictionary.value = title();
    dictionary.identifier = identifier();
    dictionary.entries = std::move(entries);
    dictionary.dictionaries = subdictionaries();
    return dictionary;
}

std::optional<ContentDataEntry> CustomContentProvider::contentEntry(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>& productIdentifier) const
{
    const auto descriptor = entryDescriptor(identifier);
    if (!descriptor)
        return std::nullopt;
    auto answer = value(identifier, bindingIdentifier, productIdentifier);
    if (!answer)
        return std::nullopt;
    if (answer->stringValue)
        return plainEntry(textType, descriptor->key(), descriptor->identifier(), answer->stringValue, title());
    if (answer->collectionValue) {
        auto entry = plainEntry(collectionType, descriptor->key(), descriptor->identifier(), std::nullopt, title());
        entry.collection
            = makeCollectionItemEntries(*answer->collectionValue, descriptor->identifier(), title(), descriptor->key());
        return entry;
    }
    return std::nullopt;
}

std::vector<ContentDataDictionary> CustomContentProvider::subdictionaries() const
{
    return {};
}

std::set<std::string> CustomContentProvider::rebasedIdentifiers(std::string_view) const
{
    return {};
}

CollectionValue collectionEntries(const std::vector<std::string>& values)
{
    CollectionValue collection;
    collection.reserve(values.size());
    for (const auto& text : values)
        collection.push_back({CollectionEntryDescriptor{"value", text}});
    return collection;
}

std::vector<ContentDataEntry> makeCollectionItemEntries(
    const CollectionValue& collection, std::string_view identifier, std::string_view source, std::string_view title)
{
    std::vector<ContentDataEntry> items;
    items.reserve(collection.size());
    for (std::size_t i = 0; i < collection.size(); ++i) {
        const std::string name = "collectionItem" + std::to_string(i + 1);
        auto item = plainEntry(collectionItemType, name, std::string(identifier) + "." + name, std::nullopt, source);
        std::vector<ContentDataEntry> fields;
        fields.reserve(collection[i].size());
        for (const auto& field : collection[i])
            fields.push_back(
                plainEntry(textType, std::string(title), item.identifier + "." + field.title, field.value, source));
        item.collectionItemEntries = std::move(fields);
        items.push_back(std::move(item));
    }
    return items;
}

ContentDataEntry prefixingIdentifiers(const ContentDataEntry& entry, std::string_view prefix)
{
    ContentDataEntry copy = entry;
    copy.identifier = std::string(prefix) + entry.identifier;
    prefixEach(copy.imageArray, prefix);
    prefixEach(copy.collection, prefix);
    prefixEach(copy.collectionItemEntries, prefix);
    return copy;
}

ContentDataDictionary prefixingIdentifiers(const ContentDataDictionary& dictionary, std::string_view prefix)
{
    ContentDataDictionary copy = dictionary;
    copy.identifier = std::string(prefix) + dictionary.identifier;
    prefixEach(copy.entries, prefix);
    prefixEach(copy.imageArray, prefix);
    if (copy.dictionaries) {
        for (auto& child : *copy.dictionaries)
            child = prefixingIdentifiers(child, prefix);
    }
    return copy;
}

bool CustomContentProvider::choosesCurrentProduct() const
{
    return false;
}

std::optional<std::string> CustomContentProvider::chosenProductIdentifier() const
{
    return std::nullopt;
}

} // namespace vitrane::core
