#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// The children of a context node, in order and known by node object, joined to the container
// that holds the node (they are its rows or columns, not a stack of their own), with a new view
// context in their environment: the node's, through its variations. It replaces the one above
// wholly. Evaluated again when the node or the context above announces a change. No common
// behaviour of its own: each child has its own.
class ContextView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
