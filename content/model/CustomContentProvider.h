#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/ContentDataDictionary.h"
#include "content/model/ContentDataEntry.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class PackageContentProvider;

// One named field of one item of a collection value.
struct CollectionEntryDescriptor {
    std::string title;
    std::string value;

    bool operator==(const CollectionEntryDescriptor&) const = default;
    // Covers title, then value.
    std::size_t hash() const;
};

// A collection value: a list of items, each a list of named fields.
using CollectionValue = std::vector<std::vector<CollectionEntryDescriptor>>;

// What a custom provider answers for one identifier: a text, a collection, or neither (no content).
// Only handed between providers in memory: it has no coded form.
struct ContentEntryValue {
    std::optional<std::string> stringValue;
    std::optional<CollectionValue> collectionValue;

    bool operator==(const ContentEntryValue&) const = default;
    // Covers the presence and content of the text, then of the collection.
    std::size_t hash() const;
};

// One entry a custom provider can answer. Each descriptor type offers a static
// `std::optional<Descriptor> make(std::string_view identifier)` (none when the identifier names no
// entry of its kind), which its provider's entryDescriptor() uses.
class CustomContentEntryDescriptor {
public:
    virtual ~CustomContentEntryDescriptor() = default;
    // The entry's short name within its provider.
    virtual std::string key() const = 0;
    // The full binding identifier views use.
    virtual std::string identifier() const = 0;
};

// A source of content computed at run time (environment values, offers, the current product, ...)
// that the views below the node which made it consult before the package's content data. The
// package keeps its providers by identifier; a view node lists the identifiers it draws from.
//
// A provider type also offers the type-level factory
//   static std::shared_ptr<CustomContentProvider> provider(
//       const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);
// which registerCustomContentProvider<Type>() calls (a type without it does not compile there).
//
// Requirements without a default are pure: a provider that keeps the default contentEntry() must
// answer value() itself, so no provider can reach an unimplemented answer at run time. Used on the
// main thread; the defaults read the provider only through its operations.
class CustomContentProvider {
public:
    virtual ~CustomContentProvider() = default;

    // The provider's kind: the value of its content dictionary and the source of its entries.
    virtual std::string title() const = 0;
    // The name the package keeps it under and view nodes list it by.
    virtual std::string identifier() const = 0;
    // The name of this instance; the title by default.
    virtual std::string displayName() const;
    // Whether the nodes below the node that made it list its identifier, so that their lookups
    // consult it first. True by default.
    virtual bool hasEntryDescriptors() const;
    // Everything the provider offers, for browsing: by default one dictionary (value = title,
    // identifier = identifier) of the entries its descriptors answer, in their order, and the
    // sub-dictionaries.
    virtual ContentDataDictionary contentDictionary() const;
    // The entry for a binding identifier, asked with the scope (binding and product identifier)
    // of the package content provider that asks. By default the descriptor's value as a text
    // entry (preferred) or a collection entry, titled by the descriptor's key.
    virtual std::optional<ContentDataEntry> contentEntry(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>& productIdentifier) const;
    // Whether the provider chooses the current product for the views below it (the current-product
    // provider); its product then scopes their bindings. False by default.
    virtual bool choosesCurrentProduct() const;
    // The product it has chosen: none by default, or while it has none.
    virtual std::optional<std::string> chosenProductIdentifier() const;
    // The raw value for a binding identifier.
    virtual std::optional<ContentEntryValue> value(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const = 0;
    // Further dictionaries; none by default.
    virtual std::vector<ContentDataDictionary> subdictionaries() const;
    // The entries the provider offers, in its order.
    virtual std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const = 0;
    // The descriptor of a binding identifier, none when it names no entry of the provider.
    virtual std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view identifier) const = 0;
    // The content identifiers a binding text stands for; none by default.
    virtual std::set<std::string> rebasedIdentifiers(std::string_view binding) const;

protected:
    CustomContentProvider() = default;
    CustomContentProvider(const CustomContentProvider&) = default;
    CustomContentProvider& operator=(const CustomContentProvider&) = default;
};

// One item per text, each holding the one field "value".
CollectionValue collectionEntries(const std::vector<std::string>& values);

// The item entries of a collection value: item N (from 1) is "<identifier>.collectionItemN"
// ("public.collectionItem", titled "collectionItemN"), holding one "public.text" entry per field,
// "<item identifier>.<field title>", titled `title`, valued by the field. Every entry has the source.
std::vector<ContentDataEntry> makeCollectionItemEntries(
    const CollectionValue& collection, std::string_view identifier, std::string_view source, std::string_view title);

// A copy with the prefix put in front of the identifier of the entry and of every nested entry
// (image array, collection, item entries, to any depth); custom identifiers and item bindings stay.
ContentDataEntry prefixingIdentifiers(const ContentDataEntry& entry, std::string_view prefix);
// The same for a dictionary, its entries, image entries and sub-dictionaries; value and title stay.
ContentDataDictionary prefixingIdentifiers(const ContentDataDictionary& dictionary, std::string_view prefix);

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::CollectionEntryDescriptor> {
    std::size_t operator()(const vitrane::core::CollectionEntryDescriptor& descriptor) const
    {
        return descriptor.hash();
    }
};
template <> struct std::hash<vitrane::core::ContentEntryValue> {
    std::size_t operator()(const vitrane::core::ContentEntryValue& value) const { return value.hash(); }
};
