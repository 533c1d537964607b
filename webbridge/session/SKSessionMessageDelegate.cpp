#include "webbridge/session/SKSessionMessageDelegate.h"

#include "webbridge/messages/SKErrors.h"

namespace vitrane::webbridge {

namespace {

template <typename T> DelegateAnswer<T> notConfigured(const char* operation)
{
    return DelegateAnswer<T>::withValue(foundation::Result<T, ErrorObject>::failure(
        errorObject(SKErrors::Session::notConfigured(std::string("SKSessionMessageDelegate.") + operation))));
}

} // namespace

SKSessionMessageDelegate::~SKSessionMessageDelegate() = default;
SKErrorDelegate::~SKErrorDelegate() = default;

DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>> SKSessionMessageDelegate::didReceiveMessageQueryDevice()
{
    return notConfigured<DataResponseObject<QueryDeviceResponseModel>>("didReceiveMessageQueryDevice()");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageDisableAutoRefresh()
{
    return notConfigured<bool>("didReceiveMessageDisableAutoRefresh()");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageAnalyticsTrackAction(const TrackActionModel&)
{
    return notConfigured<bool>("didReceiveMessageAnalyticsTrack(action:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageAnalyticsTrackState(const TrackStateModel&)
{
    return notConfigured<bool>("didReceiveMessageAnalyticsTrack(state:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageExitNotificationRegister(const ExitNotificationModel&)
{
    return notConfigured<bool>("didReceiveMessageExitNotification(register:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageExitNotificationClear(const ExitNotificationModel&)
{
    return notConfigured<bool>("didReceiveMessageExitNotification(clear:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageAnimateStatusBar(const StatusBarAnimationModel&)
{
    return notConfigured<bool>("didReceiveMessageAnimate(statusBar:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageLaunchAppWithBundleId(const LaunchAppWithBundleIdModel&)
{
    return notConfigured<bool>("didReceiveMessageLaunch(appWithBundleId:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageLaunchUrlWithPath(const LaunchUrlWithPathModel&)
{
    return notConfigured<bool>("didReceiveMessageLaunch(urlWithPath:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageLaunchPage(const LaunchPageModel&, const std::string&)
{
    return notConfigured<bool>("didReceiveMessageLaunch(page:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageLaunchCamera(const LaunchCameraModel&)
{
    return notConfigured<bool>("didReceiveMessageLaunch(camera:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageSetLocale(const LocaleInfoModel&)
{
    return notConfigured<bool>("didReceiveMessageSetLocale(info:)");
}

DelegateAnswer<DataResponseObject<JSONMessageModel>> SKSessionMessageDelegate::didReceiveMessage(
    const JSONMessageModel&)
{
    return notConfigured<DataResponseObject<JSONMessageModel>>("didReceiveMessage(other:)");
}

DelegateAnswer<bool> SKSessionMessageDelegate::didReceiveMessageAnimateChangeWindowRect(
    const ChangeWindowRectWithAnimationModel&)
{
    return notConfigured<bool>("didReceiveMessageAnimate(changeWindowRect:)");
}

} // namespace vitrane::webbridge
