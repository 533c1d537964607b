#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

class VStack : public View {
public:
    explicit VStack(std::vector<View> children);
    VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
};

class HStack : public View {
public:
    explicit HStack(std::vector<View> children);
    HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
};

class ZStack : public View {
public:
    explicit ZStack(std::vector<View> children);
    ZStack(Alignment alignment, std::vector<View> children);
};

// Lazy stacks lay out like the eager ones; inside a scroll view they can pin
// their sections' headers and footers to the visible edge.
class LazyVStack : public View {
public:
    LazyVStack(
        HorizontalAlignment alignment, std::optional<double> spacing, PinnedViews pinned, std::vector<View> children);
};

class LazyHStack : public View {
public:
    LazyHStack(
        VerticalAlignment alignment, std::optional<double> spacing, PinnedViews pinned, std::vector<View> children);
};

// Children that join the enclosing container; modifiers on a group apply to each child.
class Group : public View {
public:
    explicit Group(std::vector<View> children);
};

// One view per element of a collection, each identified by the id the element gives.
class ForEach : public View {
public:
    explicit ForEach(std::vector<std::pair<ViewId, View>> items);

    template <typename Range, typename IdOf, typename Content>
    ForEach(const Range& data, IdOf idOf, Content content)
        : ForEach(build(data, idOf, content))
    {
    }

private:
    template <typename Range, typename IdOf, typename Content>
    static std::vector<std::pair<ViewId, View>> build(const Range& data, IdOf& idOf, Content& content)
    {
        std::vector<std::pair<ViewId, View>> items;
        for (const auto& element : data) {
            ViewId id(idOf(element));
            View view(content(element));
            items.emplace_back(std::move(id), std::move(view));
        }
        return items;
    }
};

// A header, content and footer; inside a lazy stack the header and footer can be pinned.
class Section : public View {
public:
    Section(View header, std::vector<View> content, View footer = View());
};

// Takes all the space offered and builds its content from the size and place it got.
class GeometryReader : public View {
public:
    explicit GeometryReader(std::function<View(const GeometryProxy&)> content);
};

class ScrollView : public View {
public:
    explicit ScrollView(View content, AxisSet axes = AxisSet::onlyVertical(), bool showsIndicators = true);
};

class LazyVGrid : public View {
public:
    LazyVGrid(std::vector<GridItem> columns, std::vector<View> children,
        HorizontalAlignment alignment = HorizontalAlignment::center, std::optional<double> spacing = std::nullopt,
        PinnedViews pinned = {});
};

class LazyHGrid : public View {
public:
    LazyHGrid(std::vector<GridItem> rows, std::vector<View> children,
        VerticalAlignment alignment = VerticalAlignment::center, std::optional<double> spacing = std::nullopt,
        PinnedViews pinned = {});
};

// Shows the first child that fits the offered space on the given axes (the last one when none fits).
class ViewThatFits : public View {
public:
    explicit ViewThatFits(std::vector<View> children, AxisSet axes = AxisSet::both());
};

} // namespace platform::ui
