#include "viewengine/containers/DynamicGridView.h"

#include <algorithm>
#include <memory>

#include "foundation/extensions/CollectionExtensions.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/layout/Grid.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/containers/HorizontallyCenteredVerticalGridLayout.h"

namespace vitrane::ui {

using platform::ui::GridItem;
using platform::ui::View;

DynamicGridItem::DynamicGridItem(platform::ui::ViewId id, std::function<View()> viewBuilder)
    : id(std::move(id))
    , viewBuilder(std::move(viewBuilder))
{
}

DynamicGridView::DynamicGridView(int numberOfColumns, double columnSpacing, double rowSpacing, bool isLazy,
    DynamicGridLayout layout, std::vector<DynamicGridItem> items)
    : numberOfColumns(std::clamp(numberOfColumns, 0, maximumNumberOfColumns))
    , columnSpacing(columnSpacing)
    , rowSpacing(rowSpacing)
    , isLazy(isLazy)
    , layout(layout)
    , items(std::move(items))
{
    if (!isLazy)
        groupedItemsForStaticGrid = foundation::chunked(this->items, this->numberOfColumns);
}

std::vector<View> DynamicGridView::cells(const std::vector<DynamicGridItem>& row) const
{
    std::vector<View> out;
    out.reserve(row.size());
    for (const auto& item : row)
        out.push_back((item.viewBuilder ? item.viewBuilder() : View()).id(item.id));
    return out;
}

View DynamicGridView::body() const
{
    // Without a column no cell has a place, whatever the form.
    if (numberOfColumns < 1)
        return platform::ui::EmptyView();
    return isLazy ? lazyGrid() : eraseToAnyView(staticGrid());
}

View DynamicGridView::lazyGrid() const
{
    const std::vector<GridItem> tracks(
        static_cast<std::size_t>(numberOfColumns), GridItem::flexible(10).withSpacing(columnSpacing));
    switch (layout) {
    case DynamicGridLayout::vertical:
        return platform::ui::LazyVGrid(tracks, cells(items), platform::ui::HorizontalAlignment::center, rowSpacing);
    case DynamicGridLayout::horizontal:
        return platform::ui::LazyHGrid(tracks, cells(items), platform::ui::VerticalAlignment::center, rowSpacing);
    case DynamicGridLayout::horizontallyCentered:
        break;
    }
    return platform::ui::EmptyView();
}

View DynamicGridView::staticGrid() const
{
    if (layout == DynamicGridLayout::horizontallyCentered) {
        return platform::ui::CustomLayout(
            std::make_shared<HorizontallyCenteredVerticalGridLayout>(numberOfColumns, columnSpacing, rowSpacing),
            cells(items));
    }
    std::vector<platform::ui::GridRow> rows;
    rows.reserve(groupedItemsForStaticGrid.size());
    for (const auto& row : groupedItemsForStaticGrid)
        rows.push_back({cells(row)});
    return platform::ui::Grid(std::move(rows), platform::ui::HorizontalAlignment::leading, columnSpacing, rowSpacing);
}

} // namespace vitrane::ui
