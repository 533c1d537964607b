#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/future/Future.h"
#include "webbridge/messages/Logger.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/session/SKSessionMessageDelegate.h"

namespace vitrane::webbridge::sessiontest {

// Keeps every forwarded line from the level it names (trace unless told); any thread may log.
class RecordingLog final : public SKLoggingDelegate {
public:
    struct Line {
        Logger::Level level;
        std::string message;
        bool operator==(const Line&) const = default;
    };

    explicit RecordingLog(Logger::Level level = Logger::Level::trace)
        : level_(level)
    {
    }

    Logger::Level logLevel() const override { return level_; }
    void log(Logger::Level level, std::string_view, std::string_view, std::uint32_t, std::string_view message) override
    {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(message)});
    }
    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    const Logger::Level level_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// The application's side as a test sets it up: every operation but the camera's (left to its
// default) records its call and answers true, unless the test chose another answer for it: a
// flag, an error, or a promise the test completes when it likes.
class FakeMessageDelegate final : public SKSessionMessageDelegate {
public:
    using FlagResult = foundation::Result<bool, ErrorObject>;

    struct Call {
        std::string operation;
        std::string model; // the argument's JSON text, empty without one
        std::string webViewIdentifier;
        bool operator==(const Call&) const = default;
    };

    void answer(const std::string& operation, bool flag) { setAnswer(operation, FlagResult::success(flag)); }
    void fail(const std::string& operation, ErrorObject error) { setAnswer(operation, FlagResult::failure(error)); }
    // The operation's answer is the promise's future.
    foundation::Promise<FlagResult> hold(const std::string& operation)
    {
        foundation::Promise<FlagResult> promise;
        std::lock_guard lock(mutex_);
        held_.insert_or_assign(operation, promise);
        return promise;
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>> didReceiveMessageQueryDevice() override
    {
        QueryDeviceResponseModel device;
        device.serialNumber = "SERIAL-1";
        record("didReceiveMessageQueryDevice", "");
        return DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>>::withValue(
            foundation::Result<DataResponseObject<QueryDeviceResponseModel>, ErrorObject>::success(
                DataResponseObject(device)));
    }
    DelegateAnswer<bool> didReceiveMessageDisableAutoRefresh() override
    {
        return flag("didReceiveMessageDisableAutoRefresh", "");
    }
    DelegateAnswer<bool> didReceiveMessageAnalyticsTrackAction(const TrackActionModel& model) override
    {
        return flag("didReceiveMessageAnalyticsTrackAction", text(model));
    }
    DelegateAnswer<bool> didReceiveMessageAnalyticsTrackState(const TrackStateModel& model) override
    {
        return flag("didReceiveMessageAnalyticsTrackState", text(model));
    }
    DelegateAnswer<bool> didReceiveMessageExitNotificationRegister(const ExitNotificationModel& model) override
    {
        return flag("didReceiveMessageExitNotificationRegister", text(model));
    }
    DelegateAnswer<bool> didReceiveMessageExitNotificationClear(const ExitNotificationModel& model) override
    {
        return flag("didReceiveMessageExitNotificationClear", text(model));
    }
    DelegateAnswer<bool> didReceiveMessageAnimateStatusBar(const StatusBarAnimationModel& model) override
    {
        return flag("didReceiveMessageAnimateStatusBar", text(model));
    }
    DelegateAnswer<bool> didReceiveMessageLaunchAppWithBundleId(const LaunchAppWithBundleIdModel& model) override
    {
        return flag("didReceiveMessageLaunchAppWithBundleId", text(model));
    }
    DelegateAnswer<bool> didReceiveMessageLaunchUrlWithPath(const LaunchUrlWithPathModel& model) override
    {
        return flag("didReceiveMessageLaunchUrlWithPath", text(model));
    }
    DelegateAnswer<bool> didReceiveMessageLaunchPage(
        const LaunchPageModel& model, const std::string& webViewIdentifier) override
    {
        return flag("didReceiveMessageLaunchPage", text(model), webViewIdentifier);
    }
    DelegateAnswer<bool> didReceiveMessageSetLocale(const LocaleInfoModel& model) override
    {
        return flag("didReceiveMessageSetLocale", text(model));
    }
    DelegateAnswer<DataResponseObject<JSONMessageModel>> didReceiveMessage(const JSONMessageModel& model) override
    {
        record("didReceiveMessage", text(model));
        return DelegateAnswer<DataResponseObject<JSONMessageModel>>::withValue(
            foundation::Result<DataResponseObject<JSONMessageModel>, ErrorObject>::success(
                DataResponseObject(JSONMessageModel{R"({"success":true})"})));
    }

private:
    template <typename M> static std::string text(const M& model) { return serializedString(model).value_or(""); }

    void record(std::string operation, std::string model, std::string webViewIdentifier = {})
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::move(operation), std::move(model), std::move(webViewIdentifier)});
    }

    void setAnswer(const std::string& operation, FlagResult result)
    {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(operation, std::move(result));
    }

    DelegateAnswer<bool> flag(const std::string& operation, std::string model, std::string webViewIdentifier = {})
    {
        record(operation, std::move(model), std::move(webViewIdentifier));
        std::lock_guard lock(mutex_);
        if (const auto held = held_.find(operation); held != held_.end())
            return held->second.future();
        const auto chosen = answers_.find(operation);
        return DelegateAnswer<bool>::withValue(chosen != answers_.end() ? chosen->second : FlagResult::success(true));
    }

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::map<std::string, FlagResult> answers_;
    std::map<std::string, foundation::Promise<FlagResult>> held_;
};

} // namespace vitrane::webbridge::sessiontest
