#include "viewengine/modifiers/StateReactionModifiers.h"

#include <string>
#include <utility>

// The environment's keys need the complete navigation records.
#include "viewengine/page/NavigationStackState.h"

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/modifiers/SelectionClearingModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AnimationInfo.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

// The content listening to one publisher of the store with the listener's own `receive`.
template <typename Listener, typename Subject>
View listening(const Listener& listener, const View& content, std::string label, Subject CompositeSettings::*publisher)
{
    if (!listener.settings || !listener.data)
        return content;
    using Message = typename Subject::Output;
    return receiving(content, std::move(label), (*listener.settings).*publisher,
        std::function<void(const Message&)>([listener](const Message& message) { listener.receive(message); }));
}

// The view wearing the listener made with the store of the environment.
template <typename Listener, typename Handler>
View withListener(const char* name, const View& view, std::shared_ptr<ViewData> data, Handler handler)
{
    return modifierView(name, view,
        [data = std::move(data), handler = std::move(handler)](
            platform::ui::BodyContext& context, const View& content) {
            return Listener(context.environment<CompositeSettingsKey>(), data, handler).body(content);
        });
}

} // namespace

StateChangeActionModifier::StateChangeActionModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, platform::ui::Binding<bool> stateBinding)
    : settings(std::move(settings))
    , data(std::move(data))
    , stateBinding(std::move(stateBinding))
{
}

View StateChangeActionModifier::body(const View& content) const
{
    return listening(*this, content, "changeStatePublisher", &CompositeSettings::changeStatePublisher);
}

void StateChangeActionModifier::receive(const CompositeSettings::ChangeStateMessage& request) const
{
    const Action& action = request.action;
    if (!data || !targetsNode(*data, request.viewKey, action.identifierType))
        return;
    bool value = true;
    switch (action.changeStateActionInfo.stateChangeType) {
    case StateChangeActionInfo::StateChangeType::turnOn:
        value = true;
        break;
    case StateChangeActionInfo::StateChangeType::turnOff:
        value = false;
        break;
    case StateChangeActionInfo::StateChangeType::toggle:
        value = !stateBinding.get();
        break;
    }
    const AnimationInfo& animation = action.value->animationInfo;
    if (animation.animationType == AnimationInfo::AnimationType::inherited)
        stateBinding.set(value);
    else
        platform::ui::withAnimation(animation.animation(), [&] { stateBinding.set(value); });
}

View ViewPresentationModifier::body(const View& content) const
{
    return listening(*this, content, "viewPresentationPublisher", &CompositeSettings::viewPresentationPublisher);
}

void ViewPresentationModifier::receive(const CompositeSettings::ViewPresentationMessage& request) const
{
    if (data && perform && targetsNode(*data, request.viewKey, request.keyType))
        perform(request.info.isPresented);
}

View ResetSelectionModifier::body(const View& content) const
{
    return listening(*this, content, "resetSelectionPublisher", &CompositeSettings::resetSelectionPublisher);
}

void ResetSelectionModifier::receive(const CompositeSettings::SelectionMessage& request) const
{
    if (data && perform && targetsNode(*data, request.viewKey, request.keyType))
        perform();
}

View WebViewHostEventModifier::body(const View& content) const
{
    return listening(*this, content, "webViewHostEventPublisher", &CompositeSettings::webViewHostEventPublisher);
}

void WebViewHostEventModifier::receive(const CompositeSettings::WebViewHostEventMessage& request) const
{
    if (data && perform && data->viewType() == ViewType::localWebView)
        perform(request.hostEvent);
}

View stateChangeActions(const View& view, std::shared_ptr<ViewData> data, platform::ui::Binding<bool> stateBinding)
{
    return withListener<StateChangeActionModifier>(
        "StateChangeActionModifier", view, std::move(data), std::move(stateBinding));
}

View viewPresentation(const View& view, std::shared_ptr<ViewData> data, std::function<void(bool)> perform)
{
    return withListener<ViewPresentationModifier>(
        "ViewPresentationModifier", view, std::move(data), std::move(perform));
}

View resetSelection(const View& view, std::shared_ptr<ViewData> data, std::function<void()> perform)
{
    return withListener<ResetSelectionModifier>("ResetSelectionModifier", view, std::move(data), std::move(perform));
}

View webViewHostEvents(const View& view, std::shared_ptr<ViewData> data, std::function<void(WebViewHostEvent)> perform)
{
    return withListener<WebViewHostEventModifier>(
        "WebViewHostEventModifier", view, std::move(data), std::move(perform));
}

} // namespace vitrane::ui
