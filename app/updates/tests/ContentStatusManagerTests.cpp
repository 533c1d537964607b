// The status request against the test content server: the comparison, the check date and the
// answers that are refused.
#include "app/updates/tests/PushTestSupport.h"

#include "app/updates/ContentStatusManager.h"

namespace push_tests {
namespace {

using vitrane::app::ContentStatusManager;
using vitrane::app::ContentStatusMap;
using Kind = foundation::network::TolvarNetworkError::Kind;

class ContentStatusManagerTest : public PushFixture {
protected:
    ContentStatusManager::Outcome fetch()
    {
        std::optional<ContentStatusManager::Outcome> outcome;
        ContentStatusManager(session_, manager_).fetchContentStatus([&](ContentStatusManager::Outcome result) {
            EXPECT_TRUE(platform::DispatchQueue::isMainThread());
            outcome.emplace(std::move(result));
        });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(ContentStatusManager::Outcome::failure(
            foundation::network::TolvarNetworkError::make(Kind::responseFailed)));
    }
};

TEST_F(ContentStatusManagerTest, TheAnswerIsComparedWithTheDevicesMapAndTheCheckDateSet)
{
    session_->localContentStatusMap()->setMap({{ContentAssetID::package, "A"}, {ContentAssetID::pricing, "P"},
        {ContentAssetID::video, "V"}, {ContentAssetID::storeConfig, "C"}});
    server_.script("GET", "/api/v1/device/status",
        testsupport::ScriptedAnswer{.body = R"({"packageServerNotifyUUID":"A","pricingServerNotifyUUID":"p",)"
                                            R"("zmmServerNotifyUUID":"1","storeHourServerNotifyUUID":"1",)"
                                            R"("configServerNotifyUUID":"N","otherServerNotifyUUID":"X"})"});
    const auto outcome = fetch();
    ASSERT_TRUE(outcome.isSuccess()) << outcome.error().description();
    const auto& status = outcome.value();
    EXPECT_EQ(status.differingAssets, (std::vector{ContentAssetID::pricing, ContentAssetID::appConfig}))
        << "letter case differs; \"1\" never does, neither for a known kind nor for an unknown one; a kind "
           "missing from the answer is not reported";
    EXPECT_EQ(status.serverStatus.size(), 5u) << "the unknown key is left out";
    EXPECT_EQ(session_->contentUpdateCheckDate(), clock_.now());
    const auto sent = server_.requests("/api/v1/device/status");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(all_->countStartingWith("Content status map - New "), 1u);
}

TEST_F(ContentStatusManagerTest, RefusedAnswersLeaveTheMapAndTheDateAsTheyWere)
{
    struct Case {
        const char* name;
        testsupport::ScriptedAnswer answer;
        Kind kind;
        bool reported;
    };
    const std::vector<Case> cases{
        {"an array", {.body = R"(["packageServerNotifyUUID"])"}, Kind::invalidDataWithSuccessfulStatusCode, false},
        {"a number value", {.body = R"({"packageServerNotifyUUID":5})"}, Kind::invalidDataWithSuccessfulStatusCode,
            false},
        {"a refusing status", {.status = 500, .body = R"({"packageServerNotifyUUID":"N"})"}, Kind::statusCode, true},
    };
    session_->localContentStatusMap()->setMap({{ContentAssetID::package, "A"}});
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto errorsBefore = all_->countStartingWith("Failed to get device content status: ");
        server_.script("GET", "/api/v1/device/status", item.answer);
        const auto outcome = fetch();
        ASSERT_TRUE(outcome.isFailure());
        EXPECT_EQ(outcome.error().kind(), item.kind);
        EXPECT_EQ(all_->countStartingWith("Failed to get device content status: ") - errorsBefore,
            item.reported ? 1u : 0u);
        EXPECT_EQ(session_->localContentStatusMap()->map(), (ContentStatusMap::Map{{ContentAssetID::package, "A"}}));
        EXPECT_FALSE(session_->contentUpdateCheckDate());
        EXPECT_EQ(all_->countStartingWith("Content status map - New "), 0u);
    }
}

} // namespace
} // namespace push_tests
