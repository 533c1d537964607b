#include "content/providers/CollectionItemLookups.h"

#include "content/backend/CollectionItemLookup.h"
#include "content/providers/PackageContentProvider.h"

namespace vitrane::core {

std::optional<std::string> collectionItemValue(
    const CollectionValue& items, std::string_view identifier, const EnvironmentContentEntry& entry)
{
    const auto reference = collectionItemValue(identifier, entry);
    if (!reference || reference->index < 0 || static_cast<std::size_t>(reference->index) >= items.size())
        return std::nullopt;
    for (const auto& field : items[static_cast<std::size_t>(reference->index)]) {
        if (field.title == reference->title)
            return field.value;
    }
    return std::nullopt;
}

bool hasSameFirstComponent(std::string_view first, std::string_view second)
{
    return first.substr(0, first.find('.')) == second.substr(0, second.find('.'));
}

std::vector<std::string> entryValues(
    const PackageContentProvider& provider, const std::vector<std::string>& identifiers, const ui::ViewData& viewData)
{
    std::vector<std::string> values;
    values.reserve(identifiers.size());
    // The provider's own text lookup, lenient and overridable, with no published values.
    for (const auto& identifier : identifiers)
        values.push_back(provider.text(identifier, viewData, {}));
    return values;
}

} // namespace vitrane::core
