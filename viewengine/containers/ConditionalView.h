#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// One of a conditional node's branches, chosen anew on every evaluation: the first, in the order
// main, additional ones, else, whose condition holds (a branch without condition is never chosen).
// The chosen branch's node is shown through a CompositeView; a blank node when none holds or the
// chosen branch has no node. The common behaviour is that of the conditional node itself.
// Evaluated again when the node or the page's store announces a change.
class ConditionalView final : public NodeView {
public:
    using NodeView::NodeView;

    // The node to show for the branches as stored (variations do not apply to them); a new blank
    // node when there is none.
    static std::shared_ptr<ViewData> selectedViewData(const ViewData& node, const ContentProvider& contentProvider);

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
