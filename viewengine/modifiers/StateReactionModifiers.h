#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

class ViewData;

// The listeners through which a page's actions reach views that keep state of their own. Each
// hears one kind of request of the page's store while its view is shown and reacts when the
// request targets its node (by state key or by view tag, as stored); requests sent while the view
// is not shown are lost. They hold no content and resolve no variations.

// Turns change-state requests into the view's Bool state: on, off or toggled, animated as the
// action's value says (an inherited animation writes as the surrounding change does).
class StateChangeActionModifier {
public:
    StateChangeActionModifier(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        platform::ui::Binding<bool> stateBinding);

    platform::ui::View body(const platform::ui::View& content) const;
    void receive(const CompositeSettings::ChangeStateMessage& request) const;

    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<ViewData> data;
    platform::ui::Binding<bool> stateBinding;
};

// A listener that hands what a request asks for to the view's closure.
template <typename... Arguments> class RequestListener {
public:
    RequestListener(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::function<void(Arguments...)> perform)
        : settings(std::move(settings))
        , data(std::move(data))
        , perform(std::move(perform))
    {
    }

    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<ViewData> data;
    std::function<void(Arguments...)> perform;
};

// Hands present (true) and dismiss (false) requests to the view.
class ViewPresentationModifier : public RequestListener<bool> {
public:
    using RequestListener::RequestListener;

    platform::ui::View body(const platform::ui::View& content) const;
    void receive(const CompositeSettings::ViewPresentationMessage& request) const;
};

// Hands reset-selection requests to a picker.
class ResetSelectionModifier : public RequestListener<> {
public:
    using RequestListener::RequestListener;

    platform::ui::View body(const platform::ui::View& content) const;
    void receive(const CompositeSettings::SelectionMessage& request) const;
};

// Hands every host event to a local web-content view, whatever key it was sent with; other
// kinds of node hear nothing.
class WebViewHostEventModifier : public RequestListener<WebViewHostEvent> {
public:
    using RequestListener::RequestListener;

    platform::ui::View body(const platform::ui::View& content) const;
    void receive(const CompositeSettings::WebViewHostEventMessage& request) const;
};

// The view wearing the listener with the page's store of its environment; without a store
// nothing can reach it and the view stays as it is.
platform::ui::View stateChangeActions(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, platform::ui::Binding<bool> stateBinding);
platform::ui::View viewPresentation(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::function<void(bool)> perform);
platform::ui::View resetSelection(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::function<void()> perform);
platform::ui::View webViewHostEvents(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::function<void(WebViewHostEvent)> perform);

} // namespace vitrane::ui
