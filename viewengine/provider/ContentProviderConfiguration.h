#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vitrane::ui {

// What a content provider serves for one view: an item, the items of the collection the view
// belongs to, a product. An absent field is not set by this configuration; a present empty
// text or list is a value like any other.
struct ContentProviderConfiguration {
    std::optional<std::string> itemIdentifier;
    std::optional<std::vector<std::string>> allItemsIdentifiers;
    std::optional<std::string> productIdentifier;

    // Takes each field of `other` that is present and keeps its own otherwise.
    void merge(const ContentProviderConfiguration& other);

    // The position of the item among all items; absent when either is missing or the item is not listed.
    std::optional<std::size_t> currentItemIndex() const;
    // The number of all items; absent without a list.
    std::optional<std::size_t> itemCount() const;

    bool operator==(const ContentProviderConfiguration&) const = default;
};

} // namespace vitrane::ui
