#pragma once

#include <string>

#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "webbridge/messages/ErrorObject.h"
#include "webbridge/messages/RequestModels.h"
#include "webbridge/messages/ResponseObject.h"

namespace vitrane::webbridge {

// An operation's answer arrives later: its value, or the error the page receives (its code and
// localized description).
template <typename T> using DelegateAnswer = foundation::Future<foundation::Result<T, ErrorObject>>;

// The application's answers to page commands. Every operation may complete on any thread. An
// operation left out fails with the session's notConfigured error naming it, which the page
// receives as an error reply.
class SKSessionMessageDelegate {
public:
    virtual ~SKSessionMessageDelegate();

    virtual DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>> didReceiveMessageQueryDevice();
    virtual DelegateAnswer<bool> didReceiveMessageDisableAutoRefresh();
    virtual DelegateAnswer<bool> didReceiveMessageAnalyticsTrackAction(const TrackActionModel& action);
    virtual DelegateAnswer<bool> didReceiveMessageAnalyticsTrackState(const TrackStateModel& state);
    virtual DelegateAnswer<bool> didReceiveMessageExitNotificationRegister(const ExitNotificationModel& model);
    virtual DelegateAnswer<bool> didReceiveMessageExitNotificationClear(const ExitNotificationModel& model);
    virtual DelegateAnswer<bool> didReceiveMessageAnimateStatusBar(const StatusBarAnimationModel& statusBar);
    virtual DelegateAnswer<bool> didReceiveMessageLaunchAppWithBundleId(const LaunchAppWithBundleIdModel& model);
    virtual DelegateAnswer<bool> didReceiveMessageLaunchUrlWithPath(const LaunchUrlWithPathModel& model);
    // The identifier names the web view whose page asked (empty when unknown), so the
    // application can reach that page's presenter.
    virtual DelegateAnswer<bool> didReceiveMessageLaunchPage(
        const LaunchPageModel& page, const std::string& webViewIdentifier);
    virtual DelegateAnswer<bool> didReceiveMessageLaunchCamera(const LaunchCameraModel& camera);
    virtual DelegateAnswer<bool> didReceiveMessageSetLocale(const LocaleInfoModel& info);
    virtual DelegateAnswer<DataResponseObject<JSONMessageModel>> didReceiveMessage(const JSONMessageModel& other);
    // No command calls it.
    virtual DelegateAnswer<bool> didReceiveMessageAnimateChangeWindowRect(
        const ChangeWindowRectWithAnimationModel& changeWindowRect);
};

// Receives the errors the web views publish.
class SKErrorDelegate {
public:
    virtual ~SKErrorDelegate();
    virtual void didReport(const ErrorObject& error) = 0;
};

} // namespace vitrane::webbridge
