#pragma once

#include <optional>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewId.h"

namespace platform::ui {

// One row of a list or form: its identity among the rows (a row keeps its state while its id
// stays), its content and what is drawn behind it in place of the row colour, when given.
struct ListRow {
    ViewId id;
    View content;
    std::optional<View> background;
};

// A scrolling column of rows that takes all the space offered. Each row spans the width, at
// least 44 points high, its content inset and leading, on its own background (the system
// background unless the row gives one), with a separator under every row but the last. Rows are
// built as they come into view.
class List : public View {
public:
    explicit List(std::vector<ListRow> rows);
};

// The rows of a list, grouped: one panel with rounded corners, inset from the edges, on the
// grouped background or, when given, on `background` in its place; it scrolls like a list.
class Form : public View {
public:
    explicit Form(std::vector<ListRow> rows, std::optional<View> background = std::nullopt);
};

} // namespace platform::ui
