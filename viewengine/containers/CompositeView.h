#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// The smallest unit of rendering: the factory view of one node, with no geometry, and the page's
// store from the environment set again around it so that everything below finds the same one.
// Evaluated again when the node or the store announces a change. Above any page root there is no
// store: the error is logged and nothing is shown.
class CompositeView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

// A CompositeView of the node as a view.
platform::ui::View compositeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
