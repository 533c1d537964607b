#include "platform/ui/layout/Grid.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/CustomLayout.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/runtime/ProposedSize.h"

namespace platform::ui {

namespace {

constexpr double defaultGridSpacing = 8;

class GridLayout final : public Layout {
public:
    GridLayout(std::vector<std::size_t> rowLengths, HorizontalAlignment alignment, std::optional<double> horizontal,
        std::optional<double> vertical)
        : rowLengths_(std::move(rowLengths))
        , alignment_(alignment)
        , horizontalSpacing_(horizontal)
        , verticalSpacing_(vertical)
    {
    }

    Size sizeThatFits(const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        return measure(subviews).size;
    }

    void placeSubviews(const Rect& bounds, const ProposedSize&, const LayoutSubviews& subviews) const override
    {
        const Measured m = measure(subviews);
        double y = bounds.minY();
        std::size_t index = 0;
        for (std::size_t row = 0; row < rowLengths_.size(); ++row) {
            double x = bounds.minX();
            for (std::size_t column = 0; column < rowLengths_[row] && index < subviews.size(); ++column, ++index) {
                const Size cell = m.sizes[index];
                const double free = m.columnWidths[column] - cell.width;
                const double dx = alignment_ == HorizontalAlignment::leading ? 0
                    : alignment_ == HorizontalAlignment::trailing            ? free
                                                                             : free / 2;
                subviews[index].place({x + dx, y + (m.rowHeights[row] - cell.height) / 2}, ProposedSize::of(cell));
                x += m.columnWidths[column] + hSpacing();
            }
            y += m.rowHeights[row] + vSpacing();
        }
    }

    std::string description() const override
    {
        std::string out = "Grid(alignment: " + toString(alignment_);
        if (horizontalSpacing_) {
            out += ", horizontalSpacing: " + formatNumber(*horizontalSpacing_);
        }
        if (verticalSpacing_) {
            out += ", verticalSpacing: " + formatNumber(*verticalSpacing_);
        }
        return out + ")";
    }

private:
    struct Measured {
        std::vector<Size> sizes;
        std::vector<double> columnWidths;
        std::vector<double> rowHeights;
        Size size;
    };

    double hSpacing() const { return horizontalSpacing_.value_or(defaultGridSpacing); }
    double vSpacing() const { return verticalSpacing_.value_or(defaultGridSpacing); }

    Measured measure(const LayoutSubviews& subviews) const
    {
        Measured m;
        std::size_t index = 0;
        for (std::size_t length : rowLengths_) {
            double height = 0;
            for (std::size_t column = 0; column < length && index < subviews.size(); ++column, ++index) {
                const Size cell = subviews[index].sizeThatFits(ProposedSize::unspecified());
                m.sizes.push_back(cell);
                if (m.columnWidths.size() <= column) {
                    m.columnWidths.push_back(0);
                }
                m.columnWidths[column] = std::max(m.columnWidths[column], cell.width);
                height = std::max(height, cell.height);
            }
            m.rowHeights.push_back(height);
        }
        for (double width : m.columnWidths) {
            m.size.width += width;
        }
        for (double height : m.rowHeights) {
            m.size.height += height;
        }
        if (m.columnWidths.size() > 1) {
            m.size.width += hSpacing() * static_cast<double>(m.columnWidths.size() - 1);
        }
        if (m.rowHeights.size() > 1) {
            m.size.height += vSpacing() * static_cast<double>(m.rowHeights.size() - 1);
        }
        return m;
    }

    std::vector<std::size_t> rowLengths_;
    HorizontalAlignment alignment_;
    std::optional<double> horizontalSpacing_;
    std::optional<double> verticalSpacing_;
};

} // namespace

View Grid(std::vector<GridRow> rows, HorizontalAlignment alignment, std::optional<double> horizontalSpacing,
    std::optional<double> verticalSpacing)
{
    std::vector<std::size_t> lengths;
    std::vector<View> cells;
    for (auto& row : rows) {
        lengths.push_back(row.cells.size());
        for (auto& cell : row.cells) {
            // A group in a cell would join the grid as several cells: keep it one.
            const bool joins = cell.node().kind == ViewKind::group || cell.node().kind == ViewKind::section
                || cell.node().kind == ViewKind::empty;
            cells.push_back(joins ? ZStack({std::move(cell)}) : std::move(cell));
        }
    }
    return CustomLayout(std::make_shared<GridLayout>(std::move(lengths), alignment, horizontalSpacing, verticalSpacing),
        std::move(cells));
}

} // namespace platform::ui
