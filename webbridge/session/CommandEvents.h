#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "webbridge/messages/ErrorObject.h"
#include "webbridge/messages/RequestModels.h"
#include "webbridge/messages/ResponseObject.h"

namespace vitrane::webbridge {

// How a command's answer returns to its page: the reply's JSON text as result, or an error
// reply's JSON text as error; exactly one of the two. May be called on any thread.
using CommandCompletion = std::function<void(std::optional<std::string> result, std::optional<std::string> error)>;

// What a command answers with when it succeeds.
using CommandReply
    = std::variant<ResponseObject, DataResponseObject<QueryDeviceResponseModel>, DataResponseObject<JSONMessageModel>>;

// A command's outcome: a reply (none when the session has no message delegate), or the error
// the delegate failed with.
using PerformResult = foundation::Result<std::optional<CommandReply>, ErrorObject>;

std::optional<std::string> serializedString(const CommandReply& reply);

// A page command with its arguments: it knows which operation of the web session's message
// delegate answers it, read when the command runs, not when it was queued.
class Actionable {
public:
    virtual ~Actionable();

    virtual foundation::Future<PerformResult> perform() const = 0;
    // Names the event in the invoker's log.
    virtual std::string description() const = 0;

    CommandCompletion onCompletion;

protected:
    Actionable() = default;
    explicit Actionable(CommandCompletion completion)
        : onCompletion(std::move(completion))
    {
    }
    Actionable(const Actionable&) = default;
    Actionable& operator=(const Actionable&) = default;
};

// An event that carries the parameter model of its command.
template <typename Model> class ModelEvent : public Actionable {
public:
    explicit ModelEvent(Model model, CommandCompletion completion = {})
        : Actionable(std::move(completion))
        , model(std::move(model))
    {
    }
    Model model;
};

#define VITRANE_WEBBRIDGE_PLAIN_EVENT(Name)                                                                            \
    class Name final : public Actionable {                                                                             \
    public:                                                                                                            \
        explicit Name(CommandCompletion completion = {})                                                               \
            : Actionable(std::move(completion))                                                                        \
        {                                                                                                              \
        }                                                                                                              \
        foundation::Future<PerformResult> perform() const override;                                                    \
        std::string description() const override { return #Name; }                                                     \
    }

#define VITRANE_WEBBRIDGE_MODEL_EVENT(Name, Model)                                                                     \
    class Name final : public ModelEvent<Model> {                                                                      \
    public:                                                                                                            \
        using ModelEvent::ModelEvent;                                                                                  \
        foundation::Future<PerformResult> perform() const override;                                                    \
        std::string description() const override { return #Name; }                                                     \
    }

// "getDeviceInfo": the application's device facts.
VITRANE_WEBBRIDGE_PLAIN_EVENT(QueryDeviceEvent);
VITRANE_WEBBRIDGE_PLAIN_EVENT(DisableAutoRefreshEvent);
VITRANE_WEBBRIDGE_MODEL_EVENT(TrackActionEvent, TrackActionModel);
VITRANE_WEBBRIDGE_MODEL_EVENT(TrackStateEvent, TrackStateModel);
VITRANE_WEBBRIDGE_MODEL_EVENT(StatusBarAnimationEvent, StatusBarAnimationModel);
VITRANE_WEBBRIDGE_MODEL_EVENT(LaunchCameraEvent, LaunchCameraModel);
VITRANE_WEBBRIDGE_MODEL_EVENT(LaunchAppWithBundleIdEvent, LaunchAppWithBundleIdModel);
VITRANE_WEBBRIDGE_MODEL_EVENT(LaunchUrlWithPathEvent, LaunchUrlWithPathModel);
VITRANE_WEBBRIDGE_MODEL_EVENT(LocaleInfoEvent, LocaleInfoModel);
// A posted body that is no command, whole.
VITRANE_WEBBRIDGE_MODEL_EVENT(JSONMessageEvent, JSONMessageModel);

#undef VITRANE_WEBBRIDGE_PLAIN_EVENT
#undef VITRANE_WEBBRIDGE_MODEL_EVENT

// "setBridgeReady": asks no delegate; moves the shared session to active (ready) or
// initialized (not ready) and answers success, also without a message delegate.
class BridgeReadyEvent final : public ModelEvent<BridgeReadyModel> {
public:
    using ModelEvent::ModelEvent;
    foundation::Future<PerformResult> perform() const override;
    std::string description() const override;
};

// "openPage", with the identifier of the web view whose page posted it (empty when unknown).
class LaunchPageEvent final : public ModelEvent<LaunchPageModel> {
public:
    explicit LaunchPageEvent(
        LaunchPageModel model, std::string webViewIdentifier = {}, CommandCompletion completion = {})
        : ModelEvent(std::move(model), std::move(completion))
        , webViewIdentifier(std::move(webViewIdentifier))
    {
    }
    foundation::Future<PerformResult> perform() const override;
    std::string description() const override { return "LaunchPageEvent"; }

    std::string webViewIdentifier;
};

// "registerExitNotification" and "clearExitNotification": one model, two operations.
class ExitNotificationEvent final : public ModelEvent<ExitNotificationModel> {
public:
    enum class ActionType { register_, clear };

    ExitNotificationEvent(ExitNotificationModel model, ActionType actionType, CommandCompletion completion = {})
        : ModelEvent(std::move(model), std::move(completion))
        , actionType(actionType)
    {
    }
    foundation::Future<PerformResult> perform() const override;
    std::string description() const override;

    ActionType actionType;
};

} // namespace vitrane::webbridge
