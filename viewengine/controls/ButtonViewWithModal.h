#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/State.h"
#include "viewengine/analytics/Interactable.h"
#include "viewengine/properties/ModalPresentationStyle.h"
#include "viewengine/provider/StateProperties.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// Turns a modal button's presented flag into what its style shows: a sheet of the content for
// `pageSheet` (which closes through the flag, takes the presenter's layout direction and steps
// back in no navigation stack outside it), nothing for `fullScreen` and `custom`. Each style is a
// place of its own, so a new style replaces the button's views.
class ModalModifier {
public:
    ModalModifier(platform::ui::Binding<bool> isPresented, ModalPresentationStyle presentationStyle,
        std::function<platform::ui::View()> modalContent, platform::ui::LayoutDirection layoutDirection);

    platform::ui::View body(const platform::ui::View& content) const;

    platform::ui::Binding<bool> isPresented;
    ModalPresentationStyle presentationStyle;
    std::function<platform::ui::View()> modalContent;
    platform::ui::LayoutDirection layoutDirection;
};

// The button of a node that presents its sheet content modally ("showModal"). It keeps a
// presented flag set by a tap (except full screen), by a view-presentation action, by a published
// state record carrying the flag and, for a sheet, by the sheet closing. Every real change of the
// flag is recorded in the page's presentation stack and reported as a page load; a dismissal
// also announces the node's view tags once each. A custom modal runs its present or dismiss
// actions on a tap and on a view-presentation action. It looks and disables like the plain
// button; its tap runs content actions and reports the tapped event, the node's actions running
// through the common behaviour.
class ButtonViewWithModal final : public Interactable {
public:
    ButtonViewWithModal(bool accessibilityEnabled, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<ViewData> data, std::optional<platform::ui::GeometryProxy> geometry,
        std::shared_ptr<CompositeSettings> settings, platform::ui::State<bool> isModalPresented,
        platform::ui::LayoutDirection layoutDirection = platform::ui::LayoutDirection::leftToRight);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }
    // Read where the button stands; nothing depends on it.
    bool accessibilityEnabled() const { return accessibilityEnabled_; }
    bool isModalPresented() const { return isModalPresented_.get(); }

    void performTap() const;
    // For a custom modal: its present actions while presented, else its dismiss actions.
    void performCustomPresentationActions() const;
    // A view-presentation action addressed to the node.
    void setModalPresented(bool isPresented) const;
    // A published set of state records: the node's own (by key, else by tag) sets the flag when
    // it carries one.
    void handleStatePropertyUpdate(const StateProperties& properties) const;
    // The bookkeeping of a change of the flag.
    void modalPresentationChanged(bool isPresented) const;

    platform::ui::View body() const;

private:
    // The node's view tags, in order, through the page's dismissal publisher.
    void announceDismissal() const;

    bool accessibilityEnabled_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<ViewData> data_;
    std::optional<platform::ui::GeometryProxy> geometry_;
    std::shared_ptr<CompositeSettings> settings_;
    platform::ui::State<bool> isModalPresented_;
    platform::ui::LayoutDirection layoutDirection_;
};

// The modal button of a node where it stands: the page's store and the layout direction come
// from the environment; the flag starts false.
platform::ui::View buttonViewWithModal(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
