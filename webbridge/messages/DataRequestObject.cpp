#include "webbridge/messages/DataRequestObject.h"

#include "foundation/coding/Coding.h"

namespace vitrane::webbridge {

namespace {

enum class Outcome { decoded, invalidAction, failed };

template <typename M>
Outcome readModel(const foundation::coding::ObjectReader& body, SerializableParam (*make)(M), SerializableParam& out)
{
    M model{};
    if (!body.require(foundation::rawValue(SerializableParam::Key::params), model))
        return Outcome::failed;
    out = make(std::move(model));
    return Outcome::decoded;
}

// The one reading of a posted body: the action first (any failure of it is an unknown action),
// then the model of its case from "params", whose failures stay coding errors.
Outcome readParam(const boost::json::value& json, SerializableParam& out, foundation::coding::Decoder& decoder)
{
    using P = SerializableParam;
    const auto* object = json.if_object();
    if (!object) {
        decoder.typeMismatch("an object", json);
        return Outcome::failed;
    }
    const auto* action
        = object->if_contains(foundation::coding::detail::jsonView(foundation::rawValue(P::Key::action)));
    const auto* name = action ? action->if_string() : nullptr;
    const auto known
        = name ? foundation::fromRawValue<P::Action>(foundation::coding::detail::view(*name)) : std::nullopt;
    if (!known)
        return Outcome::invalidAction;

    const foundation::coding::ObjectReader body(*object, decoder);
    switch (P::caseFor(*known)) {
    case P::Case::getDeviceInfo:
        out = P::getDeviceInfo();
        return Outcome::decoded;
    case P::Case::disableAutoRefresh:
        out = P::disableAutoRefresh();
        return Outcome::decoded;
    case P::Case::bridgeReady:
        return readModel(body, &P::bridgeReady, out);
    case P::Case::trackAction:
        return readModel(body, &P::trackAction, out);
    case P::Case::trackState:
        return readModel(body, &P::trackState, out);
    case P::Case::statusBarAnimation:
        return readModel(body, &P::statusBarAnimation, out);
    case P::Case::launchCamera:
        return readModel(body, &P::launchCamera, out);
    case P::Case::launchAppWithBundleId:
        return readModel(body, &P::launchAppWithBundleId, out);
    case P::Case::launchUrlWithPath:
        return readModel(body, &P::launchUrlWithPath, out);
    case P::Case::launchPage:
        return readModel(body, &P::launchPage, out);
    case P::Case::registerExitNotification:
        return readModel(body, &P::registerExitNotification, out);
    case P::Case::clearExitNotification:
        return readModel(body, &P::clearExitNotification, out);
    case P::Case::setLocaleForWebview:
        return readModel(body, &P::setLocaleForWebview, out);
    }
    return Outcome::invalidAction;
}

// A posted body read whole, with an unknown action told apart from a coding error.
struct PostedBody {
    SerializableParam param;
    bool invalidAction = false;
};

} // namespace

SerializableParam::Case SerializableParam::caseFor(Action action)
{
    switch (action) {
    case Action::getDeviceInfo:
        return Case::getDeviceInfo;
    case Action::disableAutoRefresh:
        return Case::disableAutoRefresh;
    case Action::setBridgeReady:
        return Case::bridgeReady;
    case Action::trackAction:
        return Case::trackAction;
    case Action::trackState:
        return Case::trackState;
    case Action::statusBarAnimation:
        return Case::statusBarAnimation;
    case Action::launchCameraCapitalized:
    case Action::launchCamera:
        return Case::launchCamera;
    case Action::openAppWithBundleId:
        return Case::launchAppWithBundleId;
    case Action::openUrlWithPath:
        return Case::launchUrlWithPath;
    case Action::openPage:
        return Case::launchPage;
    case Action::registerExitNotification:
        return Case::registerExitNotification;
    case Action::clearExitNotification:
        return Case::clearExitNotification;
    case Action::setLocaleForWebview:
        return Case::setLocaleForWebview;
    }
    return Case::getDeviceInfo;
}

ErrorObject errorObject(const RequestDecodingError& error)
{
    return std::visit([](const auto& failure) { return webbridge::errorObject(failure); }, error);
}

} // namespace vitrane::webbridge

namespace foundation::coding {

template <> struct Coder<vitrane::webbridge::PostedBody> {
    static bool decode(const boost::json::value& json, vitrane::webbridge::PostedBody& out, Decoder& decoder)
    {
        switch (vitrane::webbridge::readParam(json, out.param, decoder)) {
        case vitrane::webbridge::Outcome::decoded:
            return true;
        case vitrane::webbridge::Outcome::invalidAction:
            out.invalidAction = true;
            return true;
        case vitrane::webbridge::Outcome::failed:
            break;
        }
        return false;
    }
    static bool encode(const vitrane::webbridge::PostedBody&, boost::json::value&, Encoder& encoder)
    {
        return encoder.invalidValue("A posted body is only read.");
    }
};

bool Coder<vitrane::webbridge::SerializableParam>::decode(
    const boost::json::value& json, vitrane::webbridge::SerializableParam& out, Decoder& decoder)
{
    switch (vitrane::webbridge::readParam(json, out, decoder)) {
    case vitrane::webbridge::Outcome::decoded:
        return true;
    case vitrane::webbridge::Outcome::invalidAction:
        decoder.dataCorrupted(
            vitrane::webbridge::description(vitrane::webbridge::SKErrors::Serializable::invalidAction));
        return decoder.failedAt(foundation::rawValue(vitrane::webbridge::SerializableParam::Key::action));
    case vitrane::webbridge::Outcome::failed:
        break;
    }
    return false;
}

// {"<case>":{"_0":<model>}}, or {"<case>":{}} without model.
bool Coder<vitrane::webbridge::SerializableParam>::encode(
    const vitrane::webbridge::SerializableParam& value, boost::json::value& out, Encoder& encoder)
{
    const auto name = foundation::rawValue(value.kind());
    auto& object = out.emplace_object();
    auto& payload = object.emplace(detail::jsonView(name), boost::json::object(encoder.storage())).first->value();
    return std::visit(
        [&](const auto& model) {
            using M = std::decay_t<decltype(model)>;
            if constexpr (std::is_same_v<M, std::monostate>) {
                return true;
            } else {
                auto& slot = payload.get_object().emplace("_0", nullptr).first->value();
                if (Coder<M>::encode(model, slot, encoder))
                    return true;
                encoder.failedAt("_0");
                return encoder.failedAt(name);
            }
        },
        value.payload());
}

bool Coder<vitrane::webbridge::DataRequestObject>::decode(
    const boost::json::value& json, vitrane::webbridge::DataRequestObject& out, Decoder& decoder)
{
    // The command is read from the body itself: its record's own key plays no part in reading.
    return Coder<vitrane::webbridge::SerializableParam>::decode(json, out.params, decoder);
}

bool Coder<vitrane::webbridge::DataRequestObject>::encode(
    const vitrane::webbridge::DataRequestObject& value, boost::json::value& out, Encoder& encoder)
{
    const auto key = foundation::rawValue(vitrane::webbridge::SerializableParam::Key::params);
    auto& object = out.emplace_object();
    auto& slot = object.emplace(detail::jsonView(key), nullptr).first->value();
    if (!Coder<vitrane::webbridge::SerializableParam>::encode(value.params, slot, encoder))
        return encoder.failedAt(key);
    return true;
}

} // namespace foundation::coding

namespace vitrane::webbridge {

foundation::Result<DataRequestObject, RequestDecodingError> DataRequestObject::decode(std::string_view body)
{
    using R = foundation::Result<DataRequestObject, RequestDecodingError>;
    auto read = foundation::coding::decode<PostedBody>(body);
    if (read.isFailure())
        return R::failure(read.error());
    if (read.value().invalidAction)
        return R::failure(SKErrors::Serializable::invalidAction);
    return R::success(DataRequestObject{std::move(read.value().param)});
}

} // namespace vitrane::webbridge
