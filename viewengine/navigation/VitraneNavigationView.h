#pragma once

#include <memory>
#include <string>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Appearance.h"
#include "viewengine/containers/NodeView.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class NavigationStackState;
class ViewData;

// The view of a navigation node: its children are the root page of a navigation stack onto which
// the links below push their destinations. Where the node cannot own a stack (inside a page the
// stack pushed, or on the builder's canvas) the children are shown in place under a drawn
// toolbar, and the links push onto the stack outside. With the stack switched off in the
// defaults, the older layout without a path is used and links push nothing.
class VitraneNavigationView final : public NodeView {
public:
    VitraneNavigationView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    std::string name() const override { return "VitraneNavigationView"; }

    // Whether the inline layout draws its own toolbar: not while the bar is hidden (through the
    // variations) or the page exports; else for a title or a first toolbar item on either side.
    static bool showsFauxToolbar(
        const ViewData& data, const ContentProvider& contentProvider, const CompositeSettings& settings);
    // The identity of the shown content: a new one drops the stack and shows the root again.
    static std::string navigationIdentity(
        const ViewData& data, const ContentProvider& contentProvider, platform::ui::LayoutDirection direction);
    // What the stack hands its root (false) and its pushed pages (true): push and pop on `state`.
    static NavigationStackPresentation stackPresentation(
        const std::shared_ptr<NavigationStackState>& state, bool hasPushedPages);
    // After a change of the path: the page stack learns of it, then a page load is reported with
    // the previous page's name.
    static void recordNavigationChange(NavigationStackState& state, CompositeSettings& settings, const ViewData& data,
        const ContentProvider& contentProvider);

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
