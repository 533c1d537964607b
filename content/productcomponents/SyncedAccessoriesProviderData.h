#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "foundation/coding/Codable.h"
#include "foundation/coding/RawValues.h"
#include "viewengine/node/Variation.h"
#include "viewengine/properties/PaddingInfo.h"

namespace vitrane::core {

// The settings of a synced-accessories node: how its items are arranged and spaced. Read leniently
// key by key (an arrangement text it does not know reads vertical; only a payload that is not a
// JSON object fails); all nine keys are always written.
struct SyncedAccessoriesProviderData {
    enum class Layout { vertical, horizontal, grid, scroll };
    enum class ScrollLayout { vertical, horizontal };

    // Declared by the component for the builder; the view does not read them.
    std::vector<BindingIdentifier> bindingIdentifiers;
    std::vector<ui::Variation<SyncedAccessoriesProviderData>> variations;
    bool isLazy = false;
    Layout layout = Layout::vertical;
    // Between items in the stacks; between columns in the grid.
    double spacing = 8;
    // Around the header and the arrangement.
    ui::CodableEdgeInsets contentInset;
    ScrollLayout scrollLayout = ScrollLayout::vertical;
    double rowSpacing = 8;
    std::int64_t columns = 2;

    // Made once, on first use, from any thread; equal to a default-made record.
    static const SyncedAccessoriesProviderData& defaultValue();

    // Field by field in declaration order.
    bool operator==(const SyncedAccessoriesProviderData&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<SyncedAccessoriesProviderData>& coding();
};

constexpr auto rawValues(SyncedAccessoriesProviderData::Layout)
{
    using L = SyncedAccessoriesProviderData::Layout;
    return foundation::rawValueTable<L>(
        {{L::vertical, "vertical"}, {L::horizontal, "horizontal"}, {L::grid, "grid"}, {L::scroll, "scroll"}});
}

constexpr auto rawValues(SyncedAccessoriesProviderData::ScrollLayout)
{
    using S = SyncedAccessoriesProviderData::ScrollLayout;
    return foundation::rawValueTable<S>({{S::vertical, "vertical"}, {S::horizontal, "horizontal"}});
}

// The most grid columns a node lays out: the count comes from outside data.
inline constexpr std::int64_t maximumSyncedAccessoriesColumns = 1000;

// The grid's column count: a negative count is no column, a count beyond the bound is the bound.
std::size_t syncedAccessoriesGridColumns(std::int64_t columns);

} // namespace vitrane::core
