#pragma once

#include <string_view>
#include <utility>
#include <variant>

#include "foundation/coding/CodingError.h"
#include "foundation/coding/RawValues.h"
#include "foundation/core/Result.h"
#include "webbridge/messages/RequestModels.h"
#include "webbridge/messages/SKErrors.h"

namespace vitrane::webbridge {

// One command of a page with its arguments.
class SerializableParam {
public:
    // The cases, by the names the written form uses.
    enum class Case {
        getDeviceInfo,
        disableAutoRefresh,
        bridgeReady,
        trackAction,
        trackState,
        statusBarAnimation,
        launchCamera,
        launchAppWithBundleId,
        launchUrlWithPath,
        launchPage,
        registerExitNotification,
        clearExitNotification,
        setLocaleForWebview,
    };
    friend constexpr auto rawValues(Case)
    {
        return foundation::rawValueTable<Case>({{Case::getDeviceInfo, "getDeviceInfo"},
            {Case::disableAutoRefresh, "disableAutoRefresh"}, {Case::bridgeReady, "bridgeReady"},
            {Case::trackAction, "trackAction"}, {Case::trackState, "trackState"},
            {Case::statusBarAnimation, "statusBarAnimation"}, {Case::launchCamera, "launchCamera"},
            {Case::launchAppWithBundleId, "launchAppWithBundleId"}, {Case::launchUrlWithPath, "launchUrlWithPath"},
            {Case::launchPage, "launchPage"}, {Case::registerExitNotification, "registerExitNotification"},
            {Case::clearExitNotification, "clearExitNotification"},
            {Case::setLocaleForWebview, "setLocaleForWebview"}});
    }

    // The fourteen action names a page may post; matched whole and case-sensitively. Both spellings
    // of the camera command are accepted.
    enum class Action {
        getDeviceInfo,
        disableAutoRefresh,
        setBridgeReady,
        trackAction,
        trackState,
        statusBarAnimation,
        launchCameraCapitalized,
        launchCamera,
        openAppWithBundleId,
        openUrlWithPath,
        openPage,
        registerExitNotification,
        clearExitNotification,
        setLocaleForWebview,
    };
    friend constexpr auto rawValues(Action)
    {
        return foundation::rawValueTable<Action>(
            {{Action::getDeviceInfo, "getDeviceInfo"}, {Action::disableAutoRefresh, "disableAutoRefresh"},
                {Action::setBridgeReady, "setBridgeReady"}, {Action::trackAction, "trackAction"},
                {Action::trackState, "trackState"}, {Action::statusBarAnimation, "statusBarAnimation"},
                {Action::launchCameraCapitalized, "LaunchCamera"}, {Action::launchCamera, "launchCamera"},
                {Action::openAppWithBundleId, "openAppWithBundleId"}, {Action::openUrlWithPath, "openUrlWithPath"},
                {Action::openPage, "openPage"}, {Action::registerExitNotification, "registerExitNotification"},
                {Action::clearExitNotification, "clearExitNotification"},
                {Action::setLocaleForWebview, "setLocaleForWebview"}});
    }
    static Case caseFor(Action action);

    // The two keys of a posted body.
    enum class Key { action, params };
    friend constexpr auto rawValues(Key)
    {
        return foundation::rawValueTable<Key>({{Key::action, "action"}, {Key::params, "params"}});
    }

    using Payload = std::variant<std::monostate, BridgeReadyModel, TrackActionModel, TrackStateModel,
        StatusBarAnimationModel, LaunchCameraModel, LaunchAppWithBundleIdModel, LaunchUrlWithPathModel, LaunchPageModel,
        ExitNotificationModel, LocaleInfoModel>;

    static SerializableParam getDeviceInfo() { return {Case::getDeviceInfo, {}}; }
    static SerializableParam disableAutoRefresh() { return {Case::disableAutoRefresh, {}}; }
    static SerializableParam bridgeReady(BridgeReadyModel model) { return {Case::bridgeReady, model}; }
    static SerializableParam trackAction(TrackActionModel model) { return {Case::trackAction, std::move(model)}; }
    static SerializableParam trackState(TrackStateModel model) { return {Case::trackState, std::move(model)}; }
    static SerializableParam statusBarAnimation(StatusBarAnimationModel model)
    {
        return {Case::statusBarAnimation, std::move(model)};
    }
    static SerializableParam launchCamera(LaunchCameraModel model) { return {Case::launchCamera, std::move(model)}; }
    static SerializableParam launchAppWithBundleId(LaunchAppWithBundleIdModel model)
    {
        return {Case::launchAppWithBundleId, std::move(model)};
    }
    static SerializableParam launchUrlWithPath(LaunchUrlWithPathModel model)
    {
        return {Case::launchUrlWithPath, std::move(model)};
    }
    static SerializableParam launchPage(LaunchPageModel model) { return {Case::launchPage, std::move(model)}; }
    static SerializableParam registerExitNotification(ExitNotificationModel model)
    {
        return {Case::registerExitNotification, std::move(model)};
    }
    static SerializableParam clearExitNotification(ExitNotificationModel model)
    {
        return {Case::clearExitNotification, std::move(model)};
    }
    static SerializableParam setLocaleForWebview(LocaleInfoModel model)
    {
        return {Case::setLocaleForWebview, std::move(model)};
    }

    // getDeviceInfo.
    SerializableParam() = default;

    Case kind() const { return case_; }
    const Payload& payload() const { return payload_; }
    // The case's model when it is an M.
    template <typename M> const M* model() const { return std::get_if<M>(&payload_); }

    bool operator==(const SerializableParam&) const = default;

private:
    SerializableParam(Case kind, Payload payload)
        : case_(kind)
        , payload_(std::move(payload))
    {
    }

    Case case_ = Case::getDeviceInfo;
    Payload payload_;
};

// Why a posted body is no command: its "action" is none of the fourteen names
// (SKErrors::Serializable::invalidAction; the body then goes on as a free-form message), or the
// coding error of the body or of its "params", unchanged.
using RequestDecodingError = std::variant<SKErrors::Serializable, foundation::coding::CodingError>;
ErrorObject errorObject(const RequestDecodingError& error);

// The typed form of a page's posted body {"action": ..., "params": {...}}.
struct DataRequestObject {
    SerializableParam params;

    // Reads a posted body (JSON text). Keys other than "action" and "params" are ignored; the
    // "params" of "getDeviceInfo" and "disableAutoRefresh" is not read.
    static foundation::Result<DataRequestObject, RequestDecodingError> decode(std::string_view body);

    bool operator==(const DataRequestObject&) const = default;
};

// Written (serializedData) as {"params":{"<case>":{"_0":<model>}}}, or {"params":{"getDeviceInfo":{}}}
// for the cases without model. That form carries no "action": it does not read back.

} // namespace vitrane::webbridge

namespace boost::json {
class value;
}

namespace foundation::coding {

template <typename T> struct Coder;
class Decoder;
class Encoder;

// The posted-body reading above, as a coder: an unknown action fails as data corrupted at "action".
template <> struct Coder<vitrane::webbridge::SerializableParam> {
    static bool decode(const boost::json::value& json, vitrane::webbridge::SerializableParam& out, Decoder& decoder);
    static bool encode(const vitrane::webbridge::SerializableParam& value, boost::json::value& out, Encoder& encoder);
};

template <> struct Coder<vitrane::webbridge::DataRequestObject> {
    static bool decode(const boost::json::value& json, vitrane::webbridge::DataRequestObject& out, Decoder& decoder);
    static bool encode(const vitrane::webbridge::DataRequestObject& value, boost::json::value& out, Encoder& encoder);
};

} // namespace foundation::coding
