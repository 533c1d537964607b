#include "app/session/ContentStatusMap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/defaults/UserDefaults.h"
#include "testsupport/TempFolder.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace {

using vitrane::app::ContentAssetID;
using vitrane::app::ContentStatusMap;
using Map = ContentStatusMap::Map;

class ContentStatusMapTests : public ::testing::Test {
protected:
    testsupport::SystemEventRecorder events_{vitrane::ui::SystemEventType::info};
    testsupport::TempFolder folder_{"content-status"};
    platform::UserDefaults defaults_{"content-status-tests", folder_.path()};
};

TEST_F(ContentStatusMapTests, RawValuesNameTheSixKindsExactly)
{
    for (const auto asset : {ContentAssetID::package, ContentAssetID::pricing, ContentAssetID::storeHours,
             ContentAssetID::appConfig, ContentAssetID::storeConfig, ContentAssetID::video})
        EXPECT_EQ(vitrane::app::contentAssetID(vitrane::app::rawValue(asset)), asset);
    EXPECT_EQ(vitrane::app::rawValue(ContentAssetID::storeHours), "storeHourServerNotifyUUID");
    EXPECT_EQ(vitrane::app::rawValue(ContentAssetID::video), "zmmServerNotifyUUID");
    EXPECT_EQ(vitrane::app::contentAssetID("PackageServerNotifyUUID"), std::nullopt);
    EXPECT_EQ(vitrane::app::contentAssetID("packageServerNotifyUUID "), std::nullopt);
}

TEST_F(ContentStatusMapTests, TheServersAnswerDiffersWhereItsTokenIsNewAndNotOne)
{
    const auto server = vitrane::app::readContentStatusAnswer(R"({"packageServerNotifyUUID": "a",
        "pricingServerNotifyUUID": "1", "zmmServerNotifyUUID": "V", "other": "x"})");
    ASSERT_TRUE(server.isSuccess());
    EXPECT_EQ(server.value(),
        (Map{{ContentAssetID::package, "a"}, {ContentAssetID::pricing, "1"}, {ContentAssetID::video, "V"}}))
        << "a key that is no raw value is dropped";

    const ContentStatusMap device(Map{{ContentAssetID::package, "A"}});
    EXPECT_EQ(device.differingAssets(server.value()), (std::vector{ContentAssetID::package, ContentAssetID::video}));
    ASSERT_EQ(events_.messages().size(), 1u);
    EXPECT_EQ(events_.messages().front(),
        R"(Content status map - New [package: "a", pricing: "1", video: "V"], Old [package: "A"])");
}

TEST_F(ContentStatusMapTests, DifferencesFollowTheOneRuleAndExactText)
{
    struct Case {
        const char* name;
        Map device;
        Map server;
        std::vector<ContentAssetID> differing;
    };
    const std::vector<Case> cases{
        {"one never differs, also when unknown", {}, {{ContentAssetID::pricing, "1"}}, {}},
        {"an empty device map takes every other token", {},
            {{ContentAssetID::storeHours, "h"}, {ContentAssetID::appConfig, "c"}, {ContentAssetID::storeConfig, "1"}},
            {ContentAssetID::storeHours, ContentAssetID::appConfig}},
        {"equal tokens agree", {{ContentAssetID::video, "v"}}, {{ContentAssetID::video, "v"}}, {}},
        {"letter case differs", {{ContentAssetID::video, "v"}}, {{ContentAssetID::video, "V"}},
            {ContentAssetID::video}},
        {"a kind the server leaves out is not reported", {{ContentAssetID::package, "p"}}, {}, {}},
    };
    for (const auto& [name, device, server, differing] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ContentStatusMap(device).differingAssets(server), differing);
    }
}

TEST_F(ContentStatusMapTests, AnAnswerThatIsNoObjectOfTextsIsInvalid)
{
    for (const char* body : {"[]", R"({"packageServerNotifyUUID": 1})", R"({"other": null})", "", "{",
             R"({"packageServerNotifyUUID": {"a": "b"}})", "\"text\""}) {
        SCOPED_TRACE(body);
        const auto answer = vitrane::app::readContentStatusAnswer(body);
        ASSERT_TRUE(answer.isFailure());
        EXPECT_EQ(
            answer.failureError(), foundation::network::TolvarNetworkError::invalidDataWithSuccessfulStatusCode());
    }
    EXPECT_TRUE(vitrane::app::readContentStatusAnswer("{}").isSuccess());
    EXPECT_TRUE(events_.messages().empty());
}

TEST_F(ContentStatusMapTests, SavingWritesRawValuesAndLoadingKeepsOnlyTextsOfTheSixKeys)
{
    const std::string key(ContentStatusMap::defaultsKey);
    ContentStatusMap map;
    map.set(ContentAssetID::package, "token");
    map.save(defaults_, key);
    EXPECT_EQ(defaults_.dictionaryForKey(key),
        (platform::DefaultsValue::Dictionary{{"packageServerNotifyUUID", platform::DefaultsValue("token")}}));

    defaults_.set(key,
        platform::DefaultsValue::Dictionary{{"packageServerNotifyUUID", platform::DefaultsValue("p")},
            {"zmmServerNotifyUUID", platform::DefaultsValue(std::int64_t(7))},
            {"pricingServerNotifyUUID", platform::DefaultsValue(true)}, {"other", platform::DefaultsValue("x")},
            {"configServerNotifyUUID", platform::DefaultsValue("c")}});
    EXPECT_EQ(ContentStatusMap::load(defaults_, key)->map(),
        (Map{{ContentAssetID::package, "p"}, {ContentAssetID::appConfig, "c"}}));

    defaults_.removeObject(key);
    EXPECT_TRUE(ContentStatusMap::load(defaults_, key)->map().empty());
    defaults_.set(key, platform::DefaultsValue("not a dictionary"));
    EXPECT_TRUE(ContentStatusMap::load(defaults_, key)->map().empty());

    // Emptied and saved: every kind whose token is not "1" differs next time.
    ContentStatusMap emptied;
    emptied.save(defaults_, key);
    EXPECT_EQ(defaults_.dictionaryForKey(key), platform::DefaultsValue::Dictionary{});
}

} // namespace
