#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// What the content provider builds for a custom node (a complex component named by its content,
// or the package component its view key names), given the node, the page's store and the view
// context in force; then the common behaviour. Evaluated again when the node, the store or the
// view context announces a change.
class CustomView : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const final;
};

// The same for a page node: its own view type, so that a node that changes between the two kinds
// gets a fresh view.
class CustomPageView final : public CustomView {
public:
    using CustomView::CustomView;
};

} // namespace vitrane::ui
