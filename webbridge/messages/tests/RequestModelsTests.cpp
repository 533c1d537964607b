#include <gtest/gtest.h>

#include <string>

#include "testsupport/viewengine/CodingChecks.h"
#include "webbridge/messages/RequestModels.h"
#include "webbridge/messages/Serializable.h"

using namespace vitrane::webbridge;
using testsupport::failsToDecode;

TEST(RequestModels, RequireEveryKeyWithItsType)
{
    struct Case {
        bool (*fails)(const std::string&);
        std::string json;
        bool expectedToFail;
    };
    const Case cases[] = {
        {failsToDecode<TrackActionModel>, R"({"action":"a","data":{}})", false},
        {failsToDecode<TrackActionModel>, R"({"action":"a"})", true},
        {failsToDecode<TrackStateModel>, R"({"state":"s","data":{"k":"v"}})", false},
        {failsToDecode<TrackStateModel>, R"({"state":"s","data":{"k":1}})", true},
        {failsToDecode<ExitNotificationModel>, R"({"notificationString":"n","notificationDelayDuration":5})", false},
        {failsToDecode<ExitNotificationModel>, R"({"notificationString":"n","notificationDelayDuration":5.5})", true},
        {failsToDecode<LaunchPageModel>, R"({"pageName":"p","present":false})", false},
        {failsToDecode<LaunchPageModel>, R"({"pageName":"p"})", true},
        {failsToDecode<LaunchPageModel>, R"({"pageName":null,"present":false})", true},
        {failsToDecode<LocaleInfoModel>, R"({"locale":"ar","dir":"rtl","url":"/ar"})", false},
        {failsToDecode<LocaleInfoModel>, R"({"locale":"ar","languageDirection":"rtl","routePath":"/ar"})", true},
        {failsToDecode<StatusBarAnimationModel>, R"({"hidden":true,"animation":"slide","duration":0.5})", false},
        {failsToDecode<StatusBarAnimationModel>, R"({"hidden":true,"animation":"Slide","duration":0.5})", true},
        {failsToDecode<ChangeWindowRectWithAnimationModel>, R"({"width":1,"height":2.5,"position":"top","duration":3})",
            false},
        {failsToDecode<ChangeWindowRectWithAnimationModel>, R"({"width":"1","height":2,"position":"top","duration":3})",
            true},
        {failsToDecode<BridgeReadyModel>, R"({"ready":1})", true},
        {failsToDecode<JSONMessageModel>, R"({"jsonString":"{}","other":1})", false},
    };
    for (const auto& [fails, json, expectedToFail] : cases)
        EXPECT_EQ(fails(json), expectedToFail) << json;
}

TEST(RequestModels, AreWrittenWithEveryKeyAndReadBackEqual)
{
    const QueryDeviceResponseModel device{"C02", "R001", "999", "83.25", "12", "Tavrel", "Pro", "Tavrelbook", "Air", {}};
    EXPECT_EQ(serializedString(device),
        R"({"serialNumber":"C02","storeNumber":"R001","startingFullPrice":"999","startingInstallmentPrice":"83.25",)"
        R"("installmentTerms":"12","deviceClass":"Tavrel","deviceSubClass":"Pro","deviceFamily":"Tavrelbook",)"
        R"("deviceSubFamily":"Air","locales":[]})");
    testsupport::expectRoundTrip(device);

    LocaleInfoModel locale;
    locale.locale = "fr_FR";
    locale.languageDirection = "sideways";
    locale.routePath = "/fr";
    EXPECT_EQ(serializedString(locale), R"({"locale":"fr_FR","dir":"sideways","url":"/fr"})");
    testsupport::expectRoundTrip(locale);
    testsupport::expectRoundTrip(TrackActionModel{"tap", {{"a", "1"}, {"b", ""}}});
    testsupport::expectRoundTrip(StatusBarAnimationModel{false, StatusBarAnimationModel::AnimationType::slide, 0.25});
}

TEST(RequestModels, TheLocaleGivesItsLanguagesWritingDirection)
{
    const std::pair<const char*, const char*> cases[]
        = {{"ar_EG", "rtl"}, {"he", "rtl"}, {"fa-IR", "rtl"}, {"en_US", "ltr"}, {"ja", "ltr"}, {"", "ltr"}};
    for (const auto& [identifier, direction] : cases) {
        const LocaleInfoModel model(identifier, "/route");
        EXPECT_EQ(model.languageDirection, direction) << identifier;
        EXPECT_EQ(model.locale, identifier);
        EXPECT_EQ(model.routePath, "/route");
    }
}

TEST(RequestModels, KeysAndAnimationsConvertFromTheirRawTextsOnly)
{
    using Animation = StatusBarAnimationModel::AnimationType;
    EXPECT_EQ(foundation::fromRawValue<Animation>("fade"), Animation::fade);
    EXPECT_FALSE(foundation::fromRawValue<Animation>("Fade"));
    EXPECT_EQ(foundation::fromRawValue<LocaleInfoModel::Key>("dir"), LocaleInfoModel::Key::languageDirection);
    EXPECT_EQ(foundation::rawValue(LocaleInfoModel::Key::routePath), "url");
    EXPECT_FALSE(foundation::fromRawValue<LocaleInfoModel::Key>("routePath"));
}
