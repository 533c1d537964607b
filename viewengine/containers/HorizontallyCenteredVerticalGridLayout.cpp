#include "viewengine/containers/HorizontallyCenteredVerticalGridLayout.h"

#include <algorithm>

#include "platform/ui/runtime/ProposedSize.h"

namespace vitrane::ui {

using platform::ui::LayoutSubviews;
using platform::ui::ProposedSize;
using platform::ui::Rect;
using platform::ui::Size;

HorizontallyCenteredVerticalGridLayout::HorizontallyCenteredVerticalGridLayout(
    int columns, double columnSpacing, double rowSpacing)
    : columns(columns)
    , columnSpacing(columnSpacing)
    , rowSpacing(rowSpacing)
{
}

std::vector<Size> HorizontallyCenteredVerticalGridLayout::measure(double width, const LayoutSubviews& subviews) const
{
    const double columnWidth = (width - (columns - 1) * columnSpacing) / columns;
    std::vector<Size> sizes;
    sizes.reserve(subviews.size());
    for (const auto& subview : subviews)
        sizes.push_back(subview.sizeThatFits({columnWidth, std::nullopt}));
    return sizes;
}

// The last item of a row carries no spacing after it.
double HorizontallyCenteredVerticalGridLayout::trailingSpacing(std::size_t index) const
{
    return (index + 1) % static_cast<std::size_t>(columns) == 0 ? 0 : columnSpacing;
}

Size HorizontallyCenteredVerticalGridLayout::sizeThatFits(
    const ProposedSize& proposal, const LayoutSubviews& subviews) const
{
    // Without a column there is no column width to measure at.
    if (columns < 1 || subviews.empty())
        return {};
    const double proposed = proposal.width.value_or(0);
    const auto sizes = measure(proposed, subviews);
    const auto perRow = static_cast<std::size_t>(columns);
    double rowWidth = 0, rowHeight = 0, total = 0, widest = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double width = sizes[i].width + trailingSpacing(i);
        if (i % perRow == 0 && (i > 0 || rowWidth + width > proposed)) {
            total += rowHeight + rowSpacing;
            rowHeight = 0;
            rowWidth = 0;
        }
        rowHeight = std::max(rowHeight, sizes[i].height);
        rowWidth += width;
        widest = std::max({widest, proposed, rowWidth});
    }
    return {widest, total + rowHeight};
}

void HorizontallyCenteredVerticalGridLayout::placeSubviews(
    const Rect& bounds, const ProposedSize& proposal, const LayoutSubviews& subviews) const
{
    if (columns < 1 || subviews.empty())
        return;
    const double proposed = proposal.width.value_or(0);
    const auto sizes = measure(bounds.width(), subviews);
    const auto perRow = static_cast<std::size_t>(columns);
    const std::size_t count = sizes.size();
    const std::size_t remainder = count > perRow ? count % perRow : 0; // items of an incomplete last row
    const auto centred = [&](double itemWidth, std::size_t items) {
        const auto n = static_cast<double>(items);
        return bounds.minX() + (bounds.width() - itemWidth * n - (n - 1) * columnSpacing) * 0.5;
    };
    double x = bounds.minX(), y = bounds.minY(), rowHeight = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool rowStart = i % perRow == 0;
        if (rowStart && (i > 0 || (x - bounds.minX()) + sizes[i].width + trailingSpacing(i) > proposed)) {
            x = bounds.minX();
            y += rowHeight + rowSpacing;
            rowHeight = 0;
        }
        if (rowStart && i < count - remainder)
            x = centred(sizes[i].width, std::min(count, perRow));
        if (count >= perRow && i == count - remainder)
            x = centred(sizes[i].width, remainder);
        subviews[i].place({x, y}, ProposedSize::of(sizes[i]));
        rowHeight = std::max(rowHeight, sizes[i].height);
        x += sizes[i].width + columnSpacing;
    }
}

std::string HorizontallyCenteredVerticalGridLayout::description() const
{
    return "HorizontallyCenteredVerticalGridLayout(columns: " + std::to_string(columns) + ", columnSpacing: "
        + platform::ui::formatNumber(columnSpacing) + ", rowSpacing: " + platform::ui::formatNumber(rowSpacing) + ")";
}

} // namespace vitrane::ui
