#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/web/WebEvents.h"
#include "webbridge/messages/ResponseObject.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/messages/Serializable.h"

using namespace vitrane::webbridge;
using testsupport::failsToDecode;

TEST(Replies, AreWrittenInTheirJSONForms)
{
    EXPECT_EQ(serializedString(ResponseObject{false}), R"({"success":false})");
    EXPECT_EQ(errorReplyText(errorObject(SKErrors::Session::invalidConfiguration())),
        R"({"code":102,"message":"The session has either not been configured or the configuration is invalid.",)"
        R"("success":false})");

    const DataResponseObject<QueryDeviceResponseModel> device(
        QueryDeviceResponseModel{"S", "", "", "", "", "", "", "", "", {"en_US"}});
    EXPECT_TRUE(device.success);
    const auto written = serializedString(device);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->rfind(R"({"data":{"serialNumber":"S",)", 0), 0u) << *written;
    EXPECT_EQ(written->substr(written->size() - 16), R"(,"success":true})");

    const auto bytes = serializedData(ResponseObject{true});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), R"({"success":true})");
}

TEST(Replies, CarryMessageTextUnchanged)
{
    const DataResponseObject<JSONMessageModel> reply(JSONMessageModel{"{\"say\":\"\\\"hi\\\"\"}\n\tline two\r\n"});
    const auto written = serializedString(reply);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->find('\n'), std::string::npos) << "line breaks are escaped";
    const auto back = foundation::coding::decode<DataResponseObject<JSONMessageModel>>(*written);
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value(), reply);
}

TEST(Replies, RequireEveryKeyWithItsType)
{
    const std::pair<std::string, bool> responses[] = {
        {R"({"success":true,"Success":1,"other":[]})", false},
        {R"({"success":1})", true},
        {R"({"Success":true})", true},
    };
    for (const auto& [json, fails] : responses)
        EXPECT_EQ(failsToDecode<ResponseObject>(json), fails) << json;

    const std::pair<std::string, bool> errors[] = {
        {R"({"code":102,"message":"m","success":false})", false},
        {R"({"code":"102","message":"m","success":false})", true},
        {R"({"code":102,"message":"m"})", true},
        {R"({"code":102.5,"message":"m","success":false})", true},
    };
    for (const auto& [json, fails] : errors)
        EXPECT_EQ(failsToDecode<ErrorResponseObject>(json), fails) << json;

    EXPECT_TRUE(failsToDecode<DataResponseObject<JSONMessageModel>>(R"({"data":{},"success":true})"));
}

TEST(Serializable, AValueThatCannotBeWrittenGivesNothing)
{
    const StatusBarAnimationModel notANumber{
        true, StatusBarAnimationModel::AnimationType::fade, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_FALSE(serializedData(notANumber));
    EXPECT_FALSE(serializedString(notANumber));
    const ChangeWindowRectWithAnimationModel infinite{std::numeric_limits<double>::infinity(), 1, "p", 1};
    EXPECT_FALSE(serializedString(infinite));
}

TEST(BridgeEvents, AreSerializableAndLeaveOutAMissingViewIdentifier)
{
    using namespace vitrane::ui;
    EXPECT_EQ(serializedString(LifecycleEvent({"didPresentScreensaver", std::nullopt})),
        R"({"action":"lifecycleEvent","params":{"event":"didPresentScreensaver"}})");
    EXPECT_EQ(
        serializedString(LifecycleEventModel{"viewDidAppear", "0A1B"}), R"({"event":"viewDidAppear","viewID":"0A1B"})");
    EXPECT_EQ(serializedString(LifecycleEventKind::applicationWillTerminate), R"("applicationWillTerminate")");
    EXPECT_EQ(serializedString(AccessibilitySettingsModel()),
        R"({"isScreenReaderEnabled":false,"isReduceMotionEnabled":false,"isSmartInvertEnabled":false,)"
        R"("uiContentSizeCategory":"unspecified"})");
    EXPECT_EQ(testsupport::decoded<LifecycleEventModel>(R"({"event":"e","viewID":null})"),
        (LifecycleEventModel{"e", std::nullopt}));
    EXPECT_FALSE(foundation::fromRawValue<LifecycleEventKind>("ApplicationWillTerminate"));
    EXPECT_TRUE(failsToDecode<LifecycleEventKind>(R"("ApplicationWillTerminate")"));
}
