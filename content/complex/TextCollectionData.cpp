#include "content/complex/TextCollectionData.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const TextCollectionData& TextCollectionData::defaultValue()
{
    static const TextCollectionData value;
    return value;
}

std::size_t TextCollectionData::hashValue() const
{
    // Items compare by their identifier alone, so they hash by it.
    std::vector<std::string_view> items;
    items.reserve(bindingIdentifiers.size());
    for (const auto& item : bindingIdentifiers)
        items.emplace_back(item.identifier);
    return ui::hashOf(std::string_view(dataIdentifier), items, titleFontInfo, summaryFontInfo, objectSpacing,
        useReadMoreShowLess, omitList, columns, numberOfItemsPerColumn, variations);
}

const foundation::coding::RecordCoding<TextCollectionData>& TextCollectionData::coding()
{
    using namespace foundation::coding;
    using T = TextCollectionData;
    static const RecordCoding<T> table(lenient("dataIdentifier", &T::dataIdentifier),
        lenient("bindingIdentifiers", &T::bindingIdentifiers), lenient("titleFontInfo", &T::titleFontInfo),
        lenient("summaryFontInfo", &T::summaryFontInfo), lenient("objectSpacing", &T::objectSpacing),
        lenient("useReadMoreShowLess", &T::useReadMoreShowLess), lenient("omitList", &T::omitList),
        lenient("columns", &T::columns), lenient("numberOfItemsPerColumn", &T::numberOfItemsPerColumn),
        lenient("variations", &T::variations));
    return table;
}

std::map<std::int64_t, std::int64_t> textCollectionItemsPerColumn(
    std::int64_t itemCount, std::int64_t columns, const std::map<std::int64_t, std::int64_t>& explicitCounts)
{
    columns = std::clamp<std::int64_t>(columns, 0, maximumTextCollectionColumns);
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    std::map<std::int64_t, std::int64_t> result;
    std::int64_t explicitSum = 0;
    for (const auto& [column, count] : explicitCounts) {
        if (column > columns - 1 || count < 0)
            continue;
        // Counts come from outside data: the sum stops at the largest value instead of overflowing.
        explicitSum = count > most - explicitSum ? most : explicitSum + count;
        if (column >= 0)
            result[column] = count;
    }
    std::vector<std::int64_t> free;
    for (std::int64_t column = 0; column < columns; ++column) {
        if (!result.contains(column))
            free.push_back(column);
    }
    if (free.empty())
        return result;
    const auto remaining = std::max<std::int64_t>(itemCount - explicitSum, 0);
    const auto share = remaining / static_cast<std::int64_t>(free.size());
    const auto remainder = remaining % static_cast<std::int64_t>(free.size());
    for (const auto column : free)
        result[column] = share;
    result[free.front()] += remainder;
    return result;
}

} // namespace vitrane::core
