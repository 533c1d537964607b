#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/View.h"
#include "viewengine/containers/NodeView.h"
#include "viewengine/page/NavigationStackState.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The view of a navigation-link node: its label, which pushes the destination page onto the
// enclosing navigation stack when pressed or when a presentation action names the link (and pops
// it again for one that dismisses). The pushed page is known by the identifier and display name of
// the destination's first child. With the stack switched off only the label is shown.
class NavigationLinkView final : public NodeView {
public:
    NavigationLinkView(
        std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, bool isActive = false);

    std::string name() const override { return "NavigationLinkView"; }

    // The label: the first node of the link content, or a blank node.
    std::shared_ptr<ViewData> labelNode() const;
    // What the link pushes, made from the destination nodes as they are now; the page is drawn
    // with the link's own navigation settings and hears `isActive` as its presentation binding.
    static DestinationViewDescriptor prepareDestination(const std::shared_ptr<ViewData>& data,
        const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
        platform::ui::Binding<bool> isActive);

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;

    bool isActive_;
};

} // namespace vitrane::ui
