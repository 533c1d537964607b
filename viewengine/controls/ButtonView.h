#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/analytics/Interactable.h"
#include "viewengine/page/ViewTreeEnvironment.h"

// The plain button of a button node, and the mechanics the whole button family shares.
namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The label of a button node: its first button child as stored (variations do not choose it), or
// a blank node when it has none, rendered on its own (a composite view: the provider, no
// geometry). Further button children are not shown.
platform::ui::View buttonLabel(const ViewData& data, const std::shared_ptr<ContentProvider>& contentProvider);

// A button control in the look its node chooses, innermost first: the node's button style, its
// (resolved) disabled flag, then the common view behaviour.
platform::ui::View buttonLook(const platform::ui::View& control, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings);

// Reports the event a tap on a button fires: the first of the node's (resolved) user events with
// the "tapped" trigger; none, nothing is reported.
void reportTappedEvent(const Interactable& reporter, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider);

// The button of a node that asks for none of the variants (alert, modal, popover, external
// application). A tap runs, in this order: the node's content actions through the provider, the
// dismissal when the node asks for one, its tapped event and its actions. The escape gesture of
// the page naming the node's state key runs the same sequence. It keeps no state of its own.
class ButtonView final : public Interactable {
public:
    ButtonView(std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ViewData> data, std::optional<platform::ui::GeometryProxy> geometry,
        platform::ui::Binding<bool> viewPresentationBinding, NavigationStackPresentation navigationStackPresentation);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    // The tap sequence; every step reads the node as it resolves now.
    void performTap() const;
    // For a node that dismisses (its own flag; variations do not set it): pops the navigation
    // stack when the button is in no presentation, then closes the presentation it is in.
    void dismissIfRequested() const;
    // A key sent by the page's escape gesture: the tap sequence when it is exactly the node's
    // state key.
    void handleEscapeGesture(const std::string& key) const;

    platform::ui::View body() const;

private:
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ViewData> data_;
    std::optional<platform::ui::GeometryProxy> geometry_;
    platform::ui::Binding<bool> viewPresentationBinding_;
    NavigationStackPresentation navigationStackPresentation_;
};

// The plain button of a node where it stands: the page's store, the presentation binding and the
// navigation stack come from the environment. Evaluated again when the node changes; above any
// page (no store) the error is logged and nothing is shown.
platform::ui::View buttonView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
