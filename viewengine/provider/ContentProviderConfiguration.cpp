#include "viewengine/provider/ContentProviderConfiguration.h"

#include <algorithm>

namespace vitrane::ui {

void ContentProviderConfiguration::merge(const ContentProviderConfiguration& other)
{
    if (other.itemIdentifier)
        itemIdentifier = other.itemIdentifier;
    if (other.allItemsIdentifiers)
        allItemsIdentifiers = other.allItemsIdentifiers;
    if (other.productIdentifier)
        productIdentifier = other.productIdentifier;
}

std::optional<std::size_t> ContentProviderConfiguration::currentItemIndex() const
{
    if (!itemIdentifier || !allItemsIdentifiers)
        return std::nullopt;
    const auto found = std::find(allItemsIdentifiers->begin(), allItemsIdentifiers->end(), *itemIdentifier);
    if (found == allItemsIdentifiers->end())
        return std::nullopt;
    return static_cast<std::size_t>(found - allItemsIdentifiers->begin());
}

std::optional<std::size_t> ContentProviderConfiguration::itemCount() const
{
    if (!allItemsIdentifiers)
        return std::nullopt;
    return allItemsIdentifiers->size();
}

} // namespace vitrane::ui
