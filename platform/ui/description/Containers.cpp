#include "platform/ui/description/Containers.h"

namespace platform::ui {

namespace {

View stack(StackAxis axis, Alignment alignment, std::optional<double> spacing, bool lazy, PinnedViews pinned,
    std::vector<View> children)
{
    return View(
        ViewNode::make(ViewKind::stack, StackPayload{axis, alignment, spacing, lazy, pinned, std::move(children)}));
}

Alignment horizontal(HorizontalAlignment h)
{
    return {h, VerticalAlignment::center};
}
Alignment vertical(VerticalAlignment v)
{
    return {HorizontalAlignment::center, v};
}

} // namespace

VStack::VStack(std::vector<View> children)
    : VStack(HorizontalAlignment::center, std::nullopt, std::move(children))
{
}

VStack::VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children)
    : View(stack(StackAxis::vertical, horizontal(alignment), spacing, false, {}, std::move(children)))
{
}

HStack::HStack(std::vector<View> children)
    : HStack(VerticalAlignment::center, std::nullopt, std::move(children))
{
}

HStack::HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children)
    : View(stack(StackAxis::horizontal, vertical(alignment), spacing, false, {}, std::move(children)))
{
}

ZStack::ZStack(std::vector<View> children)
    : ZStack(Alignment::center(), std::move(children))
{
}

ZStack::ZStack(Alignment alignment, std::vector<View> children)
    : View(stack(StackAxis::depth, alignment, std::nullopt, false, {}, std::move(children)))
{
}

LazyVStack::LazyVStack(
    HorizontalAlignment alignment, std::optional<double> spacing, PinnedViews pinned, std::vector<View> children)
    : View(stack(StackAxis::vertical, horizontal(alignment), spacing, true, pinned, std::move(children)))
{
}

LazyHStack::LazyHStack(
    VerticalAlignment alignment, std::optional<double> spacing, PinnedViews pinned, std::vector<View> children)
    : View(stack(StackAxis::horizontal, vertical(alignment), spacing, true, pinned, std::move(children)))
{
}

Group::Group(std::vector<View> children)
    : View(ViewNode::make(ViewKind::group, GroupPayload{std::move(children), {}, false}))
{
}

namespace {
GroupPayload forEachPayload(std::vector<std::pair<ViewId, View>> items)
{
    GroupPayload p;
    p.forEach = true;
    p.children.reserve(items.size());
    p.ids.reserve(items.size());
    for (auto& [id, view] : items) {
        p.ids.push_back(std::move(id));
        p.children.push_back(std::move(view));
    }
    return p;
}
} // namespace

ForEach::ForEach(std::vector<std::pair<ViewId, View>> items)
    : View(ViewNode::make(ViewKind::group, forEachPayload(std::move(items))))
{
}

Section::Section(View header, std::vector<View> content, View footer)
    : View(ViewNode::make(ViewKind::section, SectionPayload{std::move(header), std::move(content), std::move(footer)}))
{
}

GeometryReader::GeometryReader(std::function<View(const GeometryProxy&)> content)
    : View(ViewNode::make(ViewKind::geometryReader, GeometryReaderPayload{std::move(content)}))
{
}

ScrollView::ScrollView(View content, AxisSet axes, bool showsIndicators)
    : View(ViewNode::make(ViewKind::scrollView, ScrollViewPayload{axes, showsIndicators, std::move(content)}))
{
}

LazyVGrid::LazyVGrid(std::vector<GridItem> columns, std::vector<View> children, HorizontalAlignment alignment,
    std::optional<double> spacing, PinnedViews pinned)
    : View(ViewNode::make(ViewKind::grid,
        GridPayload{Axis::vertical, std::move(columns), horizontal(alignment), spacing, pinned, std::move(children)}))
{
}

LazyHGrid::LazyHGrid(std::vector<GridItem> rows, std::vector<View> children, VerticalAlignment alignment,
    std::optional<double> spacing, PinnedViews pinned)
    : View(ViewNode::make(ViewKind::grid,
        GridPayload{Axis::horizontal, std::move(rows), vertical(alignment), spacing, pinned, std::move(children)}))
{
}

ViewThatFits::ViewThatFits(std::vector<View> children, AxisSet axes)
    : View(ViewNode::make(ViewKind::viewThatFits, ViewThatFitsPayload{axes, std::move(children)}))
{
}

} // namespace platform::ui
