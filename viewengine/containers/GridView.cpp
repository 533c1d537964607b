#include "viewengine/containers/GridView.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/containers/StackViews.h"
#include "viewengine/containers/DynamicGridView.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/GridViewConfiguration.h"

namespace vitrane::ui {

namespace {

DynamicGridLayout gridLayout(GridViewConfiguration::Layout layout)
{
    switch (layout) {
    case GridViewConfiguration::Layout::horizontal:
        return DynamicGridLayout::horizontal;
    case GridViewConfiguration::Layout::horizontallyCentered:
        return DynamicGridLayout::horizontallyCentered;
    case GridViewConfiguration::Layout::vertical:
        break;
    }
    return DynamicGridLayout::vertical;
}

} // namespace

platform::ui::View GridView::content(
    platform::ui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& settings) const
{
    const auto configuration = resolvedValue(*data_, &ViewData::gridViewConfiguration, *contentProvider_);
    std::vector<DynamicGridItem> items;
    items.reserve(data_->views().size());
    for (const auto& child : data_->views()) {
        auto cell = child ? child : std::make_shared<ViewData>();
        items.emplace_back(platform::ui::ViewId(cell->identifier().uuidString()),
            [data = data_, provider = contentProvider_, controller = cascadeAnimationController_, cell] {
                return childCascade(*data, *provider, controller)
                    .body(childView(cell, childContentProvider(*data, provider)));
            });
    }
    // A count beyond the grid's own type is no less absurd than its largest value.
    const auto columns = static_cast<int>(std::clamp<std::int64_t>(
        configuration.numberOfColumns, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const DynamicGridView grid(columns, configuration.columnSpacing, configuration.rowSpacing, configuration.isLazy,
        gridLayout(configuration.layout), std::move(items));
    return applyCommonViewBehaviour(grid.body(), data_, contentProvider_, settings);
}

} // namespace vitrane::ui
