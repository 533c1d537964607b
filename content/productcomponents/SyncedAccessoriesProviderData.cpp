#include "content/productcomponents/SyncedAccessoriesProviderData.h"

#include <algorithm>
#include <string_view>

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const SyncedAccessoriesProviderData& SyncedAccessoriesProviderData::defaultValue()
{
    static const SyncedAccessoriesProviderData value;
    return value;
}

std::size_t SyncedAccessoriesProviderData::hashValue() const
{
    // Binding identifiers compare by their identifier alone, so they hash by it.
    std::vector<std::string_view> bindings;
    bindings.reserve(bindingIdentifiers.size());
    for (const auto& binding : bindingIdentifiers)
        bindings.emplace_back(binding.identifier);
    return ui::hashOf(bindings, variations, isLazy, layout, spacing, contentInset, scrollLayout, rowSpacing, columns);
}

const foundation::coding::RecordCoding<SyncedAccessoriesProviderData>& SyncedAccessoriesProviderData::coding()
{
    using namespace foundation::coding;
    using D = SyncedAccessoriesProviderData;
    static const RecordCoding<D> table(lenient("bindingIdentifiers", &D::bindingIdentifiers),
        lenient("variations", &D::variations), lenient("isLazy", &D::isLazy), lenient("layout", &D::layout),
        lenient("spacing", &D::spacing), lenient("contentInset", &D::contentInset),
        lenient("scrollLayout", &D::scrollLayout), lenient("rowSpacing", &D::rowSpacing),
        lenient("columns", &D::columns));
    return table;
}

std::size_t syncedAccessoriesGridColumns(std::int64_t columns)
{
    return static_cast<std::size_t>(std::clamp<std::int64_t>(columns, 0, maximumSyncedAccessoriesColumns));
}

} // namespace vitrane::core
