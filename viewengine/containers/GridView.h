#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// A grid node: one cell per child, keyed by the child's identifier, in the grid of the node's
// configuration (columns, spacings, lazy or static, layout); each cell through a provider scoped
// to the node's product and the grid's cascade; then the common behaviour.
class GridView final : public CascadingNodeView {
public:
    using CascadingNodeView::CascadingNodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
