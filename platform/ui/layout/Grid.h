#pragma once

// An eager grid of rows: every cell is built and measured, unlike the lazy grids.

#include <optional>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Alignment.h"

namespace platform::ui {

// One row of a grid: its cells from the leading edge. A cell is one view.
struct GridRow {
    std::vector<View> cells;
};

// Rows of cells in columns: each column is as wide as its widest cell and each row as tall as its
// tallest; a cell keeps its ideal size, sits in its column by `alignment` and in the middle of its
// row. Shorter rows leave their trailing columns empty. Spacing absent: 8 points.
View Grid(std::vector<GridRow> rows, HorizontalAlignment alignment = HorizontalAlignment::center,
    std::optional<double> horizontalSpacing = std::nullopt, std::optional<double> verticalSpacing = std::nullopt);

} // namespace platform::ui
