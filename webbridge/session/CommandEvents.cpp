#include "webbridge/session/CommandEvents.h"

#include "webbridge/messages/Serializable.h"
#include "webbridge/session/SKSessionMessageDelegate.h"
#include "webbridge/session/Session.h"

namespace vitrane::webbridge {

namespace {

CommandReply asReply(bool flag)
{
    return ResponseObject{flag};
}

template <typename T> CommandReply asReply(const DataResponseObject<T>& answer)
{
    return answer;
}

foundation::Future<PerformResult> answered(PerformResult result)
{
    return foundation::Future<PerformResult>::withValue(std::move(result));
}

// Asks the shared session's message delegate as it is now; without one there is no reply.
template <typename Ask> foundation::Future<PerformResult> askDelegate(Ask ask)
{
    const auto delegate = Session::shared().messageDelegate();
    if (!delegate)
        return answered(PerformResult::success(std::nullopt));
    return ask(*delegate).map([](const auto& answer) {
        if (answer.isFailure())
            return PerformResult::failure(answer.error());
        return PerformResult::success(asReply(answer.value()));
    });
}

} // namespace

std::optional<std::string> serializedString(const CommandReply& reply)
{
    return std::visit([](const auto& value) { return serializedString(value); }, reply);
}

Actionable::~Actionable() = default;

foundation::Future<PerformResult> QueryDeviceEvent::perform() const
{
    return askDelegate([](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageQueryDevice(); });
}

foundation::Future<PerformResult> DisableAutoRefreshEvent::perform() const
{
    return askDelegate(
        [](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageDisableAutoRefresh(); });
}

foundation::Future<PerformResult> TrackActionEvent::perform() const
{
    return askDelegate(
        [&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageAnalyticsTrackAction(model); });
}

foundation::Future<PerformResult> TrackStateEvent::perform() const
{
    return askDelegate(
        [&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageAnalyticsTrackState(model); });
}

foundation::Future<PerformResult> StatusBarAnimationEvent::perform() const
{
    return askDelegate(
        [&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageAnimateStatusBar(model); });
}

foundation::Future<PerformResult> LaunchCameraEvent::perform() const
{
    return askDelegate(
        [&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageLaunchCamera(model); });
}

foundation::Future<PerformResult> LaunchAppWithBundleIdEvent::perform() const
{
    return askDelegate(
        [&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageLaunchAppWithBundleId(model); });
}

foundation::Future<PerformResult> LaunchUrlWithPathEvent::perform() const
{
    return askDelegate(
        [&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageLaunchUrlWithPath(model); });
}

foundation::Future<PerformResult> LaunchPageEvent::perform() const
{
    return askDelegate([&](SKSessionMessageDelegate& delegate) {
        return delegate.didReceiveMessageLaunchPage(model, webViewIdentifier);
    });
}

foundation::Future<PerformResult> LocaleInfoEvent::perform() const
{
    return askDelegate([&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessageSetLocale(model); });
}

foundation::Future<PerformResult> JSONMessageEvent::perform() const
{
    return askDelegate([&](SKSessionMessageDelegate& delegate) { return delegate.didReceiveMessage(model); });
}

foundation::Future<PerformResult> ExitNotificationEvent::perform() const
{
    return askDelegate([&](SKSessionMessageDelegate& delegate) {
        return actionType == ActionType::register_ ? delegate.didReceiveMessageExitNotificationRegister(model)
                                                   : delegate.didReceiveMessageExitNotificationClear(model);
    });
}

std::string ExitNotificationEvent::description() const
{
    return actionType == ActionType::register_ ? "ExitNotificationEvent(register)" : "ExitNotificationEvent(clear)";
}

foundation::Future<PerformResult> BridgeReadyEvent::perform() const
{
    Session::shared().setSessionStatus(model.ready ? SKSessionStatus::active : SKSessionStatus::initialized);
    return answered(PerformResult::success(CommandReply(ResponseObject{true})));
}

std::string BridgeReadyEvent::description() const
{
    return model.ready ? "BridgeReadyEvent(ready)" : "BridgeReadyEvent(not ready)";
}

} // namespace vitrane::webbridge
