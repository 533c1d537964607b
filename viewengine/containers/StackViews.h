#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

class CascadeAnimationModifier;

// The vertical stack of a node: its children (identified by node object) in a lazy or eager
// column, aligned by the reader's text size, each entering through the stack's cascade; then
// dynamic scrolling, the node's background, clipping, navigation title and common behaviour. It
// reports the node's first "appeared" event whenever it appears, and a page's root stack collects
// the legal disclaimers of the views below it.
class VStackView final : public CascadingNodeView {
public:
    using CascadingNodeView::CascadingNodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

// The horizontal stack of a node: its children (identified by position) in a lazy or eager row,
// turning into a column above the node's text-size threshold, with the cascade and the stack's
// wrappers as the vertical stack has them.
class HStackView final : public CascadingNodeView {
public:
    using CascadingNodeView::CascadingNodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

// The depth stack of a node: its children (identified by position) on top of each other at the
// node's alignment, without cascade, with the stack's wrappers.
class ZStackView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

// The cascade a vertical or horizontal stack gives each of its children: the stack's cascade across
// its variations, its controller, and animation past the top threshold only for a lone child.
CascadeAnimationModifier childCascade(const ViewData& stack, const ContentProvider& contentProvider,
    std::shared_ptr<CascadeAnimationController> controller);

} // namespace vitrane::ui
