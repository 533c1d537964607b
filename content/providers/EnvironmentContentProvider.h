#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/CustomContentProvider.h"
#include "content/model/EnvironmentContentEntry.h"
#include "platform/reactive/Cancellable.h"
#include "viewengine/actions/ContentAction.h"

namespace vitrane::core {

class Package;

// An environment value as the entry of a custom provider.
class EnvironmentEntryDescriptor final : public CustomContentEntryDescriptor {
public:
    explicit EnvironmentEntryDescriptor(EnvironmentContentEntry entry)
        : entry_(std::move(entry))
    {
    }
    static std::optional<EnvironmentEntryDescriptor> make(std::string_view identifier);

    std::string key() const override { return entry_.key(); }
    std::string identifier() const override { return entry_.identifier(); }
    const EnvironmentContentEntry& entry() const { return entry_; }

private:
    EnvironmentContentEntry entry_;
};

// The values around the shown package rather than in its content: "environmentVariable." bindings
// (store, locale, host device, hero products, accessories, the disclaimer placeholder, and the
// strings and collections content actions publish), and custom entries: named pointers into the
// content that "<key>_" bindings follow. One for the whole process, reached through provider(),
// which points it (weakly) at the caller's package. Values set at run time are not tied to a
// package; a user-session reset empties the published ones.
//
// Main thread only (checked in debug builds); the session reset is handled on the main queue.
// Changes views must see post "customContentUpdated" synchronously, after the maps changed.
//
// It offers no type-level factory: a node cannot make one of its own.
class EnvironmentContentProvider : public CustomContentProvider {
public:
    using ContentType = ui::ContentAction::ContentType;

    // One custom entry, published string or published collection.
    struct CustomEntryDescriptor {
        // Custom entry: the content identifier it points to; published string: the text;
        // published collection: the text given with the collection.
        std::string identifier;
        CollectionValue collectionEntries;
        // Custom entry: also move the target onto the asking provider's product.
        bool replaceForCurrentDevice = true;
        ContentType contentType = ContentType::content;

        bool operator==(const CustomEntryDescriptor&) const = default;
    };

    static constexpr std::string_view providerIdentifier = "environment-runtime-variables";
    static constexpr std::string_view providerTitle = "Environment Variables";

    // The shared provider, made on first use, pointed at the package with its defaults re-read.
    static std::shared_ptr<EnvironmentContentProvider> provider(const std::shared_ptr<Package>& package);

    ~EnvironmentContentProvider() override;

    // Stores the value under the key in the map of its content type (a runtime custom entry stops
    // following the package's default); posts when it changed and `notify`. An empty key does
    // nothing; an empty value with an empty collection clears the key and re-reads the defaults.
    virtual void setCustomEntry(std::string value, CollectionValue collection, bool replaceForCurrentDevice,
        ContentType contentType, const std::string& key, bool notify);
    // Removes the key from every map, posting once per map that held it when `notify`. A custom
    // entry's package default comes back at the next refresh.
    virtual void clearEntry(const std::string& key, bool notify);
    virtual std::optional<CustomEntryDescriptor> customEntry(const std::string& key) const;
    // Re-derives the custom entries not set at run time from the package's default content
    // actions (a later action of a name wins); posts nothing.
    virtual void refreshCustomEntries();
    // True for "environmentVariable." identifiers and for "<custom key>_..." ones.
    virtual bool handles(std::string_view identifier) const;
    virtual void clearPublishedStrings();
    virtual void clearPublishedCollections();

    std::shared_ptr<Package> package() const { return package_.lock(); }

    // ---- CustomContentProvider
    std::string title() const override { return std::string(providerTitle); }
    std::string identifier() const override { return std::string(providerIdentifier); }
    std::optional<ContentEntryValue> value(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    // The environment entry, when its value exists (a value of neither kind ends the search);
    // else the content entry a custom entry's key re-points the identifier to (the shared empty
    // entry when the content lacks it); else none.
    std::optional<ContentDataEntry> contentEntry(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier,
        const std::optional<std::string>& productIdentifier) const override;
    // The published values, then per custom entry the dictionary or entry it points to.
    std::vector<ContentDataDictionary> subdictionaries() const override;
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> entryDescriptors() const override;
    std::shared_ptr<const CustomContentEntryDescriptor> entryDescriptor(std::string_view identifier) const override;

protected:
    EnvironmentContentProvider() = default;

private:
    static std::shared_ptr<EnvironmentContentProvider> makeShared();
    std::optional<ContentDataEntry> customStageEntry(std::string_view identifier,
        const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>& productIdentifier) const;
    std::optional<ContentDataDictionary> customEntryDictionary(
        const std::string& key, const CustomEntryDescriptor& descriptor, Package& package) const;

    std::vector<platform::AnyCancellable> cancellables_;
    std::map<std::string, CustomEntryDescriptor> customEntries_;
    std::map<std::string, CustomEntryDescriptor> publishedStrings_;
    std::map<std::string, CustomEntryDescriptor> publishedCollections_;
    std::weak_ptr<Package> package_;
    std::set<std::string> defaultValueChangedCache_;
};

} // namespace vitrane::core
