#pragma once

#include <functional>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewId.h"

namespace vitrane::ui {

enum class DynamicGridLayout { vertical, horizontal, horizontallyCentered };

// One cell of a dynamic grid: its identity and how to build it.
struct DynamicGridItem {
    DynamicGridItem(platform::ui::ViewId id, std::function<platform::ui::View()> viewBuilder);

    platform::ui::ViewId id;
    std::function<platform::ui::View()> viewBuilder;
};

// A grid that is lazy (cells built only near what shows, for long grids in scroll views) or
// static (every cell built), in three arrangements:
// - lazy vertical: `numberOfColumns` flexible columns (at least 10 points) `columnSpacing` apart,
//   rows `rowSpacing` apart; lazy horizontal: as many rows `columnSpacing` apart, columns
//   `rowSpacing` apart; lazy horizontallyCentered shows nothing;
// - static vertical and horizontal alike: rows of `numberOfColumns` cells, leading in their
//   columns, `columnSpacing` and `rowSpacing` apart;
// - static horizontallyCentered: every cell in a HorizontallyCenteredVerticalGridLayout.
// A count below 1 shows no cell in any form. Counts come from page data, so one beyond any screen
// is cut to `maximumNumberOfColumns` (columns are at least 10 points wide) rather than make a
// track for each.
class DynamicGridView {
public:
    static constexpr int maximumNumberOfColumns = 1000;

    DynamicGridView(int numberOfColumns, double columnSpacing, double rowSpacing, bool isLazy, DynamicGridLayout layout,
        std::vector<DynamicGridItem> items);

    platform::ui::View body() const;
    operator platform::ui::View() const { return body(); }

    int numberOfColumns;
    double columnSpacing;
    double rowSpacing;
    bool isLazy;
    DynamicGridLayout layout;
    std::vector<DynamicGridItem> items;
    // The items cut into rows once, for the static grid; empty when lazy.
    std::vector<std::vector<DynamicGridItem>> groupedItemsForStaticGrid;

private:
    platform::ui::View lazyGrid() const;
    platform::ui::View staticGrid() const;
    std::vector<platform::ui::View> cells(const std::vector<DynamicGridItem>& items) const;
};

} // namespace vitrane::ui
