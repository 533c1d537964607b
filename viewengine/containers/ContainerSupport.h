#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/description/View.h"
#include "viewengine/node/ViewData.h"

// What the container views share: the page's store, the way a container shows one child node,
// and the background of a stack.

namespace platform::ui {
class BodyContext;
}

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The page's store from the environment. Without one (the view is outside any page) the error is
// logged, naming the node, and the view shows nothing.
std::shared_ptr<CompositeSettings> pageSettings(platform::ui::BodyContext& context, const ViewData& node);

// The provider a container hands each of its children: its own, scoped to the product that it
// gives for the container's node.
std::shared_ptr<ContentProvider> childContentProvider(
    const ViewData& container, const std::shared_ptr<ContentProvider>& contentProvider);

// The factory view of a child, with the child's provider and no geometry.
platform::ui::View childView(std::shared_ptr<ViewData> child, std::shared_ptr<ContentProvider> childProvider);

// The node's children made by `make`, in order; a container passes them to its layout as they
// are, so each keeps its view by position. A position past the end would give a blank node.
template <typename Make> std::vector<platform::ui::View> childrenByPosition(const ViewData& node, Make make);

// The factory views of the node's children by position, through one child provider.
std::vector<platform::ui::View> childViewsByPosition(
    const ViewData& node, const std::shared_ptr<ContentProvider>& contentProvider);

// A stack with its node's background behind it: the background view clipped to a rounded
// rectangle of the node's effective corner radius (continuous corners) and hidden from
// accessibility.
platform::ui::View withStackBackground(const platform::ui::View& stack, const ViewData& node,
    const ContentProvider& contentProvider, const CompositeSettings& settings);

// What every stack wraps itself in after its background: clipping, the navigation title and the
// common view behaviour.
platform::ui::View withStackBehaviour(const platform::ui::View& stack, const std::shared_ptr<ViewData>& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings);

template <typename Make> std::vector<platform::ui::View> childrenByPosition(const ViewData& node, Make make)
{
    const auto count = static_cast<std::int64_t>(node.views().size());
    std::vector<platform::ui::View> children;
    children.reserve(static_cast<std::size_t>(count));
    for (std::int64_t position = 0; position < count; ++position)
        children.push_back(make(node.child(position)));
    return children;
}

} // namespace vitrane::ui
