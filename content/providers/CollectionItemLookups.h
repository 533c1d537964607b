#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/CustomContentProvider.h"
#include "content/model/EnvironmentContentEntry.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class PackageContentProvider;

// The field of one item that "environmentVariable.<entry key>.collectionItem<n>.<title>" names:
// the value of the first field of item n (from 1) titled exactly so. None for an identifier of
// another form, an item number outside the items (0 stands before the first), or no such field.
std::optional<std::string> collectionItemValue(
    const CollectionValue& items, std::string_view identifier, const EnvironmentContentEntry& entry);

// Whether the two texts' pieces before their first "." are equal (a text without "." is its own
// first piece).
bool hasSameFirstComponent(std::string_view first, std::string_view second);

// For each identifier, in order, the provider's text for it and the node (its own text(), which a
// subclass may override); "" where none.
std::vector<std::string> entryValues(
    const PackageContentProvider& provider, const std::vector<std::string>& identifiers, const ui::ViewData& viewData);

} // namespace vitrane::core
