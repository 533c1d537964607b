#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// Shows the first of the node's children (by position, in order) that fits the offered space along
// the node's axes, the last one when none fits; then the common behaviour. No background, clipping,
// title or cascade of its own.
class ViewThatFitsView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
