#include "viewengine/controls/ButtonView.h"

#include <utility>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/Action.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/modifiers/ButtonStyles.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/GestureModifiers.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::View;

View buttonLabel(const ViewData& data, const std::shared_ptr<ContentProvider>& contentProvider)
{
    const auto& children = data.buttonViews();
    auto label = children.empty() || !children.front() ? std::make_shared<ViewData>() : children.front();
    return compositeView(std::move(label), contentProvider);
}

View buttonLook(const View& control, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    const View styled = buttonStyleForDataModifier(control, data, contentProvider);
    const View disabled = styled.disabled(resolvedValue(*data, &ViewData::disabled, *contentProvider));
    return applyCommonViewBehaviour(disabled, data, contentProvider, settings);
}

void reportTappedEvent(const Interactable& reporter, const std::shared_ptr<ViewData>& data,
    const std::shared_ptr<ContentProvider>& contentProvider)
{
    if (const auto event = TapUserEventModifier(data, contentProvider).tapEvent())
        reporter.trackUserEvent(*event, *data, *contentProvider);
}

ButtonView::ButtonView(std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::optional<platform::ui::GeometryProxy> geometry,
    platform::ui::Binding<bool> viewPresentationBinding, NavigationStackPresentation navigationStackPresentation)
    : contentProvider_(std::move(contentProvider))
    , settings_(std::move(settings))
    , data_(std::move(data))
    , geometry_(std::move(geometry))
    , viewPresentationBinding_(std::move(viewPresentationBinding))
    , navigationStackPresentation_(std::move(navigationStackPresentation))
{
}

void ButtonView::performTap() const
{
    for (const auto& contentAction : resolvedValue(*this, &ViewData::contentActions))
        contentProvider_->performContentAction(contentAction);
    // The presentation closes (or the page goes back) with the standard animation.
    platform::ui::withAnimation([this] { dismissIfRequested(); });
    reportTappedEvent(*this, data_, contentProvider_);
    const auto actions = resolvedValue(*this, &ViewData::actions);
    // Actions run against the page's store; a button outside any page has none to run them on.
    if (!actions.empty() && settings_)
        performActions(actions, settings_, contentProvider_);
}

void ButtonView::dismissIfRequested() const
{
    if (!data_->doesDismiss())
        return;
    // In a presentation the button closes that; only outside one does it step back.
    if (!viewPresentationBinding_.get())
        navigationStackPresentation_.pop(std::nullopt);
    viewPresentationBinding_.set(false);
}

void ButtonView::handleEscapeGesture(const std::string& key) const
{
    if (key == data_->statePropertyKey())
        performTap();
}

View ButtonView::body() const
{
    // The control and the subscription outlive this value; they hold a copy.
    const auto self = std::make_shared<const ButtonView>(*this);
    // Transparent parts of the label take taps too.
    const View label = buttonLabel(*data_, contentProvider_).contentShape(platform::ui::Shape::rectangle());
    const View button
        = buttonLook(platform::ui::Button(label, [self] { self->performTap(); }), data_, contentProvider_, settings_);
    if (!settings_)
        return button;
    return receiving(button, "axEscapeGesturePublisher", settings_->axEscapeGesturePublisher,
        std::function<void(const std::string&)>([self](const std::string& key) { self->handleEscapeGesture(key); }));
}

View buttonView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("ButtonView", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry)](platform::ui::BodyContext& context,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            return ButtonView(provider, settings, node, geometry, context.environment<ViewPresentationBindingKey>(),
                context.environment<NavigationStackPresentationKey>())
                .body();
        });
}

} // namespace vitrane::ui
