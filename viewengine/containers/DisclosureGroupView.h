#pragma once

#include <memory>

#include "viewengine/analytics/Interactable.h"
#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// A title row that opens and closes the content of a disclosure-group node. The node's children
// by position: expanded title, collapsed title, accessory (the custom look's), content. Whether
// it is open is the view's own state: closed whenever the view is made, kept while it lives,
// never written to the node. It changes by a tap on the title (animated with the node's
// expansion animation), by the look's own row, and by the node's state-change actions; every
// change reports the node's first "expanded" or "collapsed" event. The default look is tinted
// with the node's tint (the accent colour when it does not resolve); the custom look turns the
// accessory and places header and content as the node's configuration says.
class DisclosureGroupView final : public NodeView, public Interactable {
public:
    using NodeView::NodeView;

    // The node shown as the title: the expanded title while open, the collapsed one while
    // closed, each standing in for the other when it has no children.
    static std::shared_ptr<ViewData> titleNode(const ViewData& node, bool revealDetails);
    // Reports the first event of the node (through its variations) whose trigger matches the
    // new state, if any.
    static void trackExpansionUserEvents(
        bool revealDetails, const ViewData& node, const ContentProvider& contentProvider);

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
