#include "platform/ui/controls/List.h"

#include <string>
#include <utility>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Shape.h"

namespace platform::ui {

namespace {

constexpr double rowInset = 16;
constexpr double rowVerticalInset = 10;
constexpr double minimumRowHeight = 44;
constexpr double groupedInset = 16;
constexpr double groupedCornerRadius = 10;

View row(const ListRow& row, bool last)
{
    View view = row.content.padding(EdgeInsets{rowVerticalInset, rowInset, rowVerticalInset, rowInset})
                    .frame(FrameBounds{.minWidth = 0, .maxWidth = infinity, .minHeight = minimumRowHeight},
                        Alignment::leading())
                    .background(row.background.value_or(View(Color::systemBackground())));
    if (!last) {
        // Inset like the content, so that the separators line up with the text.
        view = view.overlay(
            View(Color::separator()).frame(std::nullopt, 1).padding(EdgeSet::of(Edge::leading), rowInset),
            Alignment::bottom());
    }
    return view;
}

View rowStack(const std::vector<ListRow>& rows)
{
    std::vector<std::pair<ViewId, View>> items;
    items.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        items.emplace_back(rows[i].id, row(rows[i], i + 1 == rows.size()));
    }
    return LazyVStack(HorizontalAlignment::leading, 0, {}, {ForEach(std::move(items))});
}

struct ListBody : Component {
    std::vector<ListRow> rows;
    bool grouped;
    std::optional<View> background;
    ListBody(std::vector<ListRow> r, bool g, std::optional<View> b = std::nullopt)
        : rows(std::move(r))
        , grouped(g)
        , background(std::move(b))
    {
    }
    View body(BodyContext&) const override
    {
        if (!grouped) {
            return ScrollView(rowStack(rows)).background(View(Color::systemBackground()));
        }
        View panel = rowStack(rows).clipShape(
            Shape::roundedRectangle(groupedCornerRadius, RoundedCornerStyle::continuous), false, true);
        return ScrollView(panel.padding(groupedInset))
            .background(background.value_or(View(Color::secondarySystemBackground())));
    }
    std::string name() const override { return grouped ? "Form" : "List"; }
    std::string arguments() const override { return "rows: " + std::to_string(rows.size()); }
};

} // namespace

List::List(std::vector<ListRow> rows)
    : View(makeView<ListBody>(std::move(rows), false))
{
}

Form::Form(std::vector<ListRow> rows, std::optional<View> background)
    : View(makeView<ListBody>(std::move(rows), true, std::move(background)))
{
}

} // namespace platform::ui
