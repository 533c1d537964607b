#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/coding/Coding.h"
#include "webbridge/messages/DataRequestObject.h"
#include "webbridge/messages/Serializable.h"

using namespace vitrane::webbridge;
using Kind = foundation::coding::CodingError::Kind;

namespace {

// What reading a posted body gave: the command, an unknown action, or a coding error's kind.
using Outcome = std::variant<SerializableParam, SKErrors::Serializable, Kind>;

Outcome read(const std::string& body)
{
    auto result = DataRequestObject::decode(body);
    if (result.isSuccess())
        return result.value().params;
    if (const auto* error = std::get_if<foundation::coding::CodingError>(&result.error()))
        return error->kind;
    return std::get<SKErrors::Serializable>(result.error());
}

const LaunchCameraModel camera{"kiosk", "photo"};
const ExitNotificationModel exitNotification{"bye", 5};

} // namespace

TEST(RequestEnvelope, ReadsAPostedBodyByItsAction)
{
    const auto invalidAction = SKErrors::Serializable::invalidAction;
    const std::string cameraParams = R"("params":{"deviceMode":"kiosk","cameraMode":"photo"})";
    const std::string exitParams = R"("params":{"notificationString":"bye","notificationDelayDuration":5})";
    const std::vector<std::pair<std::string, Outcome>> cases = {
        {R"({"action":"LaunchCamera",)" + cameraParams + "}", SerializableParam::launchCamera(camera)},
        {R"({"action":"launchCamera",)" + cameraParams + "}", SerializableParam::launchCamera(camera)},
        {R"({"action":"launchcamera",)" + cameraParams + "}", invalidAction},
        {R"({"action":"LAUNCHCAMERA",)" + cameraParams + "}", invalidAction},
        {R"({"action":"launchPage","params":{"pageName":"p","present":true}})", invalidAction},
        {R"({"action":"bridgeReady","params":{"ready":true}})", invalidAction},
        {R"({"params":{"ready":true}})", invalidAction},
        {R"({"action":null,"params":{"ready":true}})", invalidAction},
        {R"({"action":3,"params":{"ready":true}})", invalidAction},
        {R"({"action":"getDeviceInfo"})", SerializableParam::getDeviceInfo()},
        {R"({"action":"getDeviceInfo","params":"text"})", SerializableParam::getDeviceInfo()},
        {R"({"action":"getDeviceInfo","params":null})", SerializableParam::getDeviceInfo()},
        {R"({"action":"disableAutoRefresh","params":[1]})", SerializableParam::disableAutoRefresh()},
        {R"({"action":"openPage","params":{"pageName":"p","present":true}})",
            SerializableParam::launchPage({"p", true})},
        {R"({"action":"openPage"})", Kind::keyNotFound},
        {R"({"action":"openPage","params":null})", Kind::valueNotFound},
        {R"({"action":"openPage","params":"p"})", Kind::typeMismatch},
        {R"({"action":"openPage","params":{"pageName":"p"}})", Kind::keyNotFound},
        {R"([{"action":"getDeviceInfo"}])", Kind::typeMismatch},
        {R"({"action":"statusBarAnimation","params":{"hidden":true,"animation":"Fade","duration":1}})",
            Kind::dataCorrupted},
        {R"({"action":"statusBarAnimation","params":{"hidden":true,"animation":"fade","duration":1}})",
            SerializableParam::statusBarAnimation({true, StatusBarAnimationModel::AnimationType::fade, 1})},
        {R"({"webViewIdentifier":"A1","action":"setBridgeReady","params":{"ready":true,"more":1},"x":[]})",
            SerializableParam::bridgeReady({true})},
        {R"({"action":"registerExitNotification",)" + exitParams + "}",
            SerializableParam::registerExitNotification(exitNotification)},
        {R"({"action":"clearExitNotification",)" + exitParams + "}",
            SerializableParam::clearExitNotification(exitNotification)},
        {R"({"action":"openAppWithBundleId","params":{"bundleId":"b"}})",
            SerializableParam::launchAppWithBundleId({"b"})},
        {R"({"action":"openUrlWithPath","params":{"path":"/x"}})", SerializableParam::launchUrlWithPath({"/x"})},
        {R"({"action":"trackState","params":{"state":"s","data":{"k":"v"}}})",
            SerializableParam::trackState({"s", {{"k", "v"}}})},
        {R"({"action":"setLocaleForWebview","params":{"locale":"he","dir":"rtl","url":"/he"}})",
            SerializableParam::setLocaleForWebview(LocaleInfoModel("he", "/he"))},
        {"not json", Kind::dataCorrupted},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(read(body), expected) << body;
}

TEST(RequestEnvelope, RegisterAndClearShareTheirModelButNotTheirCase)
{
    const auto registered = SerializableParam::registerExitNotification(exitNotification);
    const auto cleared = SerializableParam::clearExitNotification(exitNotification);
    EXPECT_NE(registered, cleared);
    ASSERT_TRUE(registered.model<ExitNotificationModel>() && cleared.model<ExitNotificationModel>());
    EXPECT_EQ(*registered.model<ExitNotificationModel>(), *cleared.model<ExitNotificationModel>());
    EXPECT_EQ(SerializableParam::caseFor(SerializableParam::Action::launchCameraCapitalized),
        SerializableParam::Case::launchCamera);
}

TEST(RequestEnvelope, IsWrittenWithItsCaseNameAndDoesNotReadBack)
{
    const DataRequestObject request{SerializableParam::trackAction({"tap", {{"button", "buy"}}})};
    const auto written = serializedString(request);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, R"({"params":{"trackAction":{"_0":{"action":"tap","data":{"button":"buy"}}}}})");
    EXPECT_EQ(read(*written), Outcome(SKErrors::Serializable::invalidAction));

    EXPECT_EQ(
        serializedString(DataRequestObject{SerializableParam::getDeviceInfo()}), R"({"params":{"getDeviceInfo":{}}})");
    EXPECT_EQ(serializedString(SerializableParam::clearExitNotification(exitNotification)),
        R"({"clearExitNotification":{"_0":{"notificationString":"bye","notificationDelayDuration":5}}})");
}

TEST(RequestEnvelope, FailuresBecomeErrorObjects)
{
    const auto unknown = DataRequestObject::decode(R"({"action":"nope"})");
    ASSERT_TRUE(unknown.isFailure());
    EXPECT_EQ(errorObject(unknown.error()).code, 400);

    const auto missing = DataRequestObject::decode(R"({"action":"openPage"})");
    ASSERT_TRUE(missing.isFailure());
    const auto error = errorObject(missing.error());
    EXPECT_EQ(error.domain, codingErrorDomain);
    EXPECT_EQ(error.code, 1002);
    EXPECT_EQ(error.localizedDescription, R"(params: No value associated with key "params".)");

    // Read as a plain coded value, an unknown action is a coding error at "action".
    const auto coded = foundation::coding::decode<DataRequestObject>(R"({"action":"nope"})");
    ASSERT_TRUE(coded.isFailure());
    EXPECT_EQ(coded.error().kind, Kind::dataCorrupted);
    EXPECT_EQ(coded.error().description(), "action: Invalid Action Type.");
}
