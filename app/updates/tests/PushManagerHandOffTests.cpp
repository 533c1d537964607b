// The quiet period, the hand-off to the store-demo daemon's stand-in on the private bus, the
// device-status reports and "user-defaults.bin".
#include "app/updates/tests/PushTestSupport.h"

#include <fstream>
#include <sstream>

#include "app/configuration/PropertyList.h"
#include "app/session/Session.h"

namespace push_tests {
namespace {

using Map = PushManager::Map;
using namespace std::chrono_literals;

std::string readText(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

class PushManagerHandOffTest : public PushFixture {
protected:
    fs::path savedDefaults() const { return packages() / "user-defaults.bin"; }
    std::size_t preserveRequests() const
    {
        return daemon_->count("RequestOperation", "preserveSecondPartyAppDataToShelter");
    }
    // Runs the quiet period out and waits for the daemon's answer to be handled.
    void runQuietPeriod()
    {
        const auto asked = preserveRequests();
        advance(1800s);
        ASSERT_TRUE(waitUntil([&] { return preserveRequests() == asked + 1; }));
        ASSERT_TRUE(waitUntil([&] {
            return all_->countStartingWith("Success saving app data")
                + all_->countStartingWith("PushManager: There was an error trying to persist app data")
                == asked + 1;
        }));
        testsupport::drainMainLoop();
    }
};

TEST_F(PushManagerHandOffTest, TheHandOffRunsAQuietPeriodAfterTheLastCompletionAndReportsEachKind)
{
    push_->completeUpdate("C1", ContentAssetID::appConfig);
    advance(1799s);
    push_->completeUpdate("H1", ContentAssetID::storeHours);
    advance(1799s);
    EXPECT_EQ(preserveRequests(), 0u) << "the second completion restarted the wait";
    EXPECT_FALSE(fs::exists(savedDefaults()));

    advance(1s);
    ASSERT_TRUE(waitUntil([&] { return postedStatuses().size() == 2; }));
    EXPECT_EQ(preserveRequests(), 1u);
    EXPECT_TRUE(fs::exists(savedDefaults()));
    auto bodies = postedStatuses();
    std::ranges::sort(bodies);
    EXPECT_EQ(bodies,
        (std::vector<std::string>{
            "{\n  \"configDeviceNotifyUUID\" : \"C1\"\n}", "{\n  \"storeHourDeviceNotifyUUID\" : \"H1\"\n}"}));
    ASSERT_TRUE(waitUntil([&] { return push_->pendingPostTokens().empty(); }));
    EXPECT_EQ(
        events(SystemEventType::info, "The push content tokens for configServerNotifyUUID match at server: C1"), 1u);
    EXPECT_EQ(log_->count(LogType::defaultType,
                  "Telling demod that our update is complete and it may now save app data to the SARVO persistent "
                  "storage."),
        1u);
    EXPECT_EQ(log_->count(LogType::defaultType, "Success saving app data to the SARVO persistent storage."), 1u);
}

TEST_F(PushManagerHandOffTest, ARefusingDaemonKeepsTheTokensForTheNextHandOff)
{
    preserves_ = false;
    push_->completeUpdate("P1", ContentAssetID::pricing);
    push_->completeUpdate("P2", ContentAssetID::pricing);
    push_->completeUpdate("V1", ContentAssetID::video);
    runQuietPeriod();
    EXPECT_EQ(all_->countStartingWith(
                  "PushManager: There was an error trying to persist app data in SARVO persistent storage - "),
        1u);
    EXPECT_TRUE(postedStatuses().empty());
    EXPECT_EQ(push_->pendingPostTokens(), (Map{{ContentAssetID::pricing, "P2"}, {ContentAssetID::video, "V1"}}));

    preserves_ = true;
    push_->startAutoLockTimer();
    runQuietPeriod();
    ASSERT_TRUE(waitUntil([&] { return push_->pendingPostTokens().empty(); }));
    auto bodies = postedStatuses();
    std::ranges::sort(bodies);
    EXPECT_EQ(bodies,
        (std::vector<std::string>{
            "{\n  \"pricingDeviceNotifyUUID\" : \"P2\"\n}", "{\n  \"zmmDeviceNotifyUUID\" : \"V1\"\n}"}))
        << "one request per kind, the later pricing token";
}

TEST_F(PushManagerHandOffTest, AFailedReportKeepsItsTokenAndSaysWhy)
{
    server_.script("POST", "/api/v1/device/status", testsupport::ScriptedAnswer{.status = 404});
    push_->completeUpdate("K1", ContentAssetID::package);
    push_->packageFlipDidFinish(true);
    runQuietPeriod();
    const std::string mismatch = "The push content tokens for packageServerNotifyUUID does not match at server: K1";
    ASSERT_TRUE(waitUntil([&] { return events(SystemEventType::error, mismatch) == 1; }));
    EXPECT_EQ(log_->count(LogType::error, mismatch), 1u);
    EXPECT_EQ(push_->pendingPostTokens(), (Map{{ContentAssetID::package, "K1"}}));
    EXPECT_EQ(log_->countStartingWith(LogType::error, "Posting device status failed: "), 1u);
    EXPECT_EQ(all_->countStartingWith("Posting device status failed"), 0u) << "the reason is a log line only";

    // A transport failure: the mismatch lines alone.
    server_.stop();
    push_->postPendingContentStatuses();
    ASSERT_TRUE(waitUntil([&] { return events(SystemEventType::error, mismatch) == 2; }));
    EXPECT_EQ(push_->pendingPostTokens(), (Map{{ContentAssetID::package, "K1"}}));
    EXPECT_EQ(log_->countStartingWith(LogType::error, "Posting device status failed: "), 1u);
}

TEST_F(PushManagerHandOffTest, ACycleWhoseUpdatesAllFailedStillHandsOff)
{
    server_.script("GET", "/api/v1/device/update/configuration", testsupport::ScriptedAnswer{.status = 500});
    configure({{"MaximumUpdateDelayTimeInterval", 1}});
    push_->handleContentStatus(vitrane::app::ContentStatusManager::Outcome::success(
        {{{ContentAssetID::appConfig, "C1"}}, {ContentAssetID::appConfig}}));
    advance(0s);
    ASSERT_TRUE(waitUntil([&] { return push_->isAutoLockTimerRunning(); }));
    runQuietPeriod();
    EXPECT_TRUE(fs::exists(savedDefaults()));
    EXPECT_EQ(preserveRequests(), 1u);
    testsupport::drainMainLoop();
    EXPECT_TRUE(postedStatuses().empty());
}

TEST_F(PushManagerHandOffTest, SavedDefaultsHoldTheStoredKeysOnlyAndReadBackEqual)
{
    using platform::DefaultsValue;
    // An XML property list writes a date in whole seconds (ISO 8601 without a fraction).
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1'797'415'800));
    const std::map<std::string, DefaultsValue> stored{
        {"storeNumber", DefaultsValue("R123")},
        {"bootstrappedVitraneBundlePosition", DefaultsValue(3)},
        {"isLindrelDevice", DefaultsValue(true)},
        {"ratio", DefaultsValue(0.25)},
        {"contentInstallDate", DefaultsValue(date)},
        {"blob", DefaultsValue(DefaultsValue::Data{0, 1, 255})},
        {"contentStatusValues", DefaultsValue(DefaultsValue::Dictionary{{"packageServerNotifyUUID", "K1"}})},
        {"pendingUploadLogs", DefaultsValue(DefaultsValue::Array{DefaultsValue("a.zip")})},
    };
    for (const auto& [key, value] : stored)
        standard_->set(key, value);
    for (const auto& key : PushManager::credentialKeys())
        standard_->set(key, "secret");
    standard_->setArgumentDomain({{"setupForPackageCanLoadUITest", DefaultsValue("YES")}});
    standard_->registerDefaults({{"registeredOnly", DefaultsValue(true)}});

    ASSERT_TRUE(push_->persistUserDefaults());
    const auto text = readText(savedDefaults());
    EXPECT_TRUE(text.starts_with("<?xml")) << "an XML property list";
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("setupForPackageCanLoadUITest"), std::string::npos);
    EXPECT_EQ(text.find("registeredOnly"), std::string::npos);

    // The session's restore at the next launch reads them back equal.
    auto restored = std::make_shared<platform::UserDefaults>("restored", temp_.path() / "restored-defaults");
    vitrane::app::Session::Collaborators collaborators;
    collaborators.packagesFolder = [this] { return packages(); };
    collaborators.legacySecretStore = platform::SecretStore::makeFileStore(temp_.path() / "secrets-2");
    auto session = std::make_shared<vitrane::app::Session>(nullptr, restored, nullptr, std::move(collaborators));
    ASSERT_TRUE(waitUntil([&] { return session->hasFinishedStartUp(); }));
    const auto values = restored->dictionaryRepresentation();
    for (const auto& [key, value] : stored) {
        ASSERT_TRUE(values.contains(key)) << key;
        EXPECT_EQ(values.at(key), value) << key;
    }
    for (const auto& key : PushManager::credentialKeys())
        EXPECT_FALSE(values.contains(key)) << key;
    EXPECT_FALSE(values.contains("setupForPackageCanLoadUITest"));
    EXPECT_FALSE(values.contains("registeredOnly"));
}

TEST_F(PushManagerHandOffTest, AnUnwritableFolderIsReportedAndTheHandOffGoesOn)
{
    packagesFolder_ = temp_.path() / "missing" / "packages";
    push_->completeUpdate("C1", ContentAssetID::appConfig);
    runQuietPeriod();
    EXPECT_EQ(all_->countStartingWith(
                  "PushManager: There was an error trying to persist UserDefaults in SARVO persistent storage - "),
        1u);
    EXPECT_EQ(preserveRequests(), 1u);
    ASSERT_TRUE(waitUntil([&] { return postedStatuses().size() == 1; }));
}

} // namespace
} // namespace push_tests
