#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "content/model/EnvironmentContentEntry.h"

namespace vitrane::core {

// One item of a list-valued environment value that a binding names: the zero-based position
// and the title after the item number.
struct CollectionItemReference {
    std::int64_t index = 0;
    std::string title;
    bool operator==(const CollectionItemReference&) const = default;
};

// For "environmentVariable.<entry key>.collectionItem<n>.<title>" the reference (n - 1, title);
// nothing when the identifier has another form, names another entry, or n does not fit 64 bits.
// Answers are kept for the life of the process; absent ones are not kept. Safe from any thread.
std::optional<CollectionItemReference> collectionItemValue(
    std::string_view identifier, const EnvironmentContentEntry& entry);

// The kept answer for the identifier and entry, without matching.
std::optional<CollectionItemReference> cachedCollectionItemValue(
    std::string_view identifier, const EnvironmentContentEntry& entry);

// Posted when a package content provider performs a content action.
inline constexpr std::string_view performContentAction = "PackageContentProvider.performContentAction";

} // namespace vitrane::core
