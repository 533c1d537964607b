#include "app/server/tests/ServerTestSupport.h"

#include <boost/json.hpp>

#include "app/server/AuthTokenSettings.h"
#include "app/server/AuthorizationManager.h"
#include "foundation/extensions/Base64.h"
#include "platform/location/Location.h"
#include "platform/time/Clock.h"
#include "testsupport/logging/LogRecorder.h"

using vitrane::app::AuthorizationError;
using vitrane::app::AuthorizationManager;
using vitrane::app::AuthTokenSettings;
using vitrane::app::EnvironmentType;

namespace {

const std::string kStoreJSON
    = R"({"storeName":"Downtown","storeNumber":"S039","latitude":37.5,"longitude":-122.25,)"
      R"("timezone":"America/Los_Angeles","city":{"cityName":"Harrowmere"},)"
      R"("country":{"countryName":"United States","countryCode2L":"US","countryCode3L":"USA"},)"
      R"("region":{"regionName":"West","regionCode":"W"},"distance":2.5,"storeHourExist":true,)"
      R"("defaultLocale":"en_US","supportedLocales":["en_US"]})";
const std::string kCountryJSON = R"({"countryName":"Switzerland","countryCode2L":"CH","countryCode3L":"CHE"})";

std::string sealingKeyText()
{
    return foundation::base64Encoded(std::string(32, 'k'));
}

class AuthorizationTest : public server_tests::ServerFixture {
protected:
    struct Outcome {
        std::optional<foundation::Result<std::monostate, AuthorizationError>> result;
        int calls = 0;
        bool onMain = false;
    };

    AuthorizationManager makeManager(vitrane::app::DeviceFacts facts = server_tests::testDeviceFacts())
    {
        return AuthorizationManager({
            .session = session_,
            .requestManager = manager_,
            .deviceFacts = std::move(facts),
            .currentLocation = [this] { return location_; },
            .isBuilderPreview = [this] { return builderPreview_; },
            .environment = [] { return EnvironmentType::qa2; },
            .secretStore = secrets_,
        });
    }

    Outcome authorize(vitrane::app::DeviceFacts facts = server_tests::testDeviceFacts())
    {
        auto authorization = makeManager(std::move(facts));
        auto outcome = std::make_shared<Outcome>();
        authorization.authorize([outcome](foundation::Result<std::monostate, AuthorizationError> result) {
            ++outcome->calls;
            outcome->onMain = platform::DispatchQueue::isMainThread();
            outcome->result = std::move(result);
        });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome->calls > 0; }, std::chrono::seconds(30)));
        testsupport::drainMainLoop();
        return *outcome;
    }

    void answer(int status, const std::string& body)
    {
        server_.script("POST", "/api/v1/authenticate", testsupport::ScriptedAnswer{.status = status, .body = body});
    }

    std::shared_ptr<platform::SecretStore> secrets_ = platform::SecretStore::makeFileStore(temp_.path() / "auth");
    std::optional<platform::Coordinate> location_;
    bool builderPreview_ = false;
};

} // namespace

TEST_F(AuthorizationTest, AnAnswerFillsTheSessionAndOnlyWhatWasSent)
{
    session_->authServiceTicket = "ticket-1";
    answer(200,
        R"({"qvxToken":"tok","flags":[],"unknownKey":1,"deviceDetail":{"deviceID":0,"deviceSharedSecretKey":"s3cret"},)"
        R"("encryptionKey":")"
            + sealingKeyText() + R"(","configuredCountry":)" + kCountryJSON + R"(,"configuredStore":)" + kStoreJSON
            + "}");
    const auto first = authorize();
    ASSERT_TRUE(first.result && first.result->isSuccess());
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.onMain);
    EXPECT_EQ(session_->qvxAuthToken.get(), "tok");
    EXPECT_EQ(session_->deviceSharedSecretKey(), "s3cret");
    EXPECT_TRUE(std::filesystem::exists(packages() / ".shared-secret.txt"));
    EXPECT_EQ(session_->deviceID(), "0");
    EXPECT_EQ(standard_->stringForKey("deviceIDKey"), "0");
    EXPECT_FALSE(session_->encryptionKey().isPassThrough());
    ASSERT_TRUE(session_->selectedCountry.get());
    EXPECT_EQ(session_->selectedCountry.get()->countryCode2L, "CH");
    ASSERT_TRUE(session_->selectedStore.get());
    EXPECT_EQ(standard_->stringForKey("storeNumber"), "S039");

    // An answer without the optional keys leaves the key, country and store as they were.
    session_->setEncryptionKey({});
    answer(200, R"({"qvxToken":"tok2","flags":["a"],"deviceDetail":{"deviceID":42,"deviceSharedSecretKey":"s2"}})");
    const auto second = authorize();
    ASSERT_TRUE(second.result && second.result->isSuccess());
    EXPECT_EQ(session_->qvxAuthToken.get(), "tok2");
    EXPECT_EQ(session_->deviceID(), "42");
    EXPECT_TRUE(session_->encryptionKey().isPassThrough());
    EXPECT_EQ(session_->selectedCountry.get()->countryCode2L, "CH");
    EXPECT_EQ(session_->selectedStore.get()->storeNumber, "S039");
    EXPECT_TRUE(events_->messages().empty());
}

TEST_F(AuthorizationTest, TheBodyCarriesItsKeysInOrderAndLeavesOutWhatIsUnknown)
{
    session_->authServiceTicket = "ticket-1";
    answer(200, R"({"qvxToken":"t","flags":[],"deviceDetail":{"deviceID":1,"deviceSharedSecretKey":"s"}})");
    location_ = platform::Coordinate{0.1, -122.25};
    ASSERT_TRUE(authorize().result->isSuccess());
    const auto full = boost::json::parse(lastRequest().body).as_object();
    std::vector<std::string> keys;
    for (const auto& entry : full)
        keys.emplace_back(entry.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"dsToken", "serialNumber", "deviceLocale", "appVersion", "appName",
            "productModelIdentifier", "deviceType", "clientIpAddress", "latitude", "longitude"}));
    EXPECT_EQ(full.at("dsToken"), "ticket-1");
    EXPECT_EQ(full.at("serialNumber"), "C02SERIAL");
    EXPECT_EQ(full.at("latitude"), "0.1");
    EXPECT_EQ(full.at("longitude"), "-122.25");

    location_.reset();
    auto bare = server_tests::testDeviceFacts();
    bare.productType = [] { return std::optional<std::string>(); };
    bare.productName = [] { return std::optional<std::string>(); };
    bare.primaryIPV4Address = [] { return std::optional<std::string>(); };
    ASSERT_TRUE(authorize(bare).result->isSuccess());
    const auto sparse = boost::json::parse(lastRequest().body).as_object();
    for (const char* key : {"productModelIdentifier", "deviceType", "clientIpAddress", "latitude", "longitude"})
        EXPECT_FALSE(sparse.contains(key)) << key;
}

TEST_F(AuthorizationTest, FailuresSendTheTransactionAndLeaveTheSession)
{
    session_->authServiceTicket = "ticket-1";
    struct Case {
        const char* what;
        int status;
        std::string body;
    };
    const std::vector<Case> cases{
        {"no flags", 200, R"({"qvxToken":"t","deviceDetail":{"deviceID":1,"deviceSharedSecretKey":"s"}})"},
        {"no device detail", 200, R"({"qvxToken":"t","flags":[]})"},
        {"a token of another type", 200,
            R"({"qvxToken":5,"flags":[],"deviceDetail":{"deviceID":1,"deviceSharedSecretKey":"s"}})"},
        {"a server error", 500, R"({"status":500,"message":"down"})"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        answer(entry.status, entry.body);
        const auto before = events_->messages().size();
        const auto outcome = authorize();
        ASSERT_TRUE(outcome.result && outcome.result->isFailure());
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(std::holds_alternative<foundation::network::TolvarNetworkError>(outcome.result->error()));
        EXPECT_FALSE(session_->qvxAuthToken.get());
        EXPECT_FALSE(session_->deviceID());
        const auto sent = lastRequest().header("X-Vastel-Txn-ID");
        ASSERT_TRUE(sent);
        EXPECT_EQ(events_->count("error: TXN ID: " + *sent), 1u);
        EXPECT_GT(events_->messages().size(), before);
    }
}

TEST_F(AuthorizationTest, AFailureWithoutAResponseSendsTheBarePrefix)
{
    session_->authServiceTicket = "ticket-1";
    server_.stop();
    const auto outcome = authorize();
    ASSERT_TRUE(outcome.result && outcome.result->isFailure());
    EXPECT_EQ(events_->count("error: TXN ID: "), 1u);
}

TEST_F(AuthorizationTest, NoTicketOrNoSerialNumberFailsOnceWithoutARequest)
{
    auto noSerial = server_tests::testDeviceFacts();
    noSerial.serialNumber = [] { return std::optional<std::string>(); };
    for (bool ticket : {false, true}) {
        SCOPED_TRACE(ticket ? "no serial number" : "no ticket");
        if (ticket)
            session_->authServiceTicket = "ticket-1";
        testsupport::LogRecorder log;
        const auto outcome = authorize(noSerial);
        // Staff see why in the log: the missing ticket, or the missing serial number and where it is looked for.
        const auto errors = log.messages(foundation::logging::Level::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find(ticket ? "\"serial-number\"" : "no service ticket"), std::string::npos)
            << errors.front();
        ASSERT_TRUE(outcome.result && outcome.result->isFailure());
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMain);
        const auto* error = std::get_if<vitrane::app::QVAError>(&outcome.result->error());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), vitrane::app::QVAError::Kind::unknown);
    }
    EXPECT_TRUE(server_.requests("/api/v1/authenticate").empty());
}

TEST_F(AuthorizationTest, BuilderPreviewKeepsTheCredentialsInTheSecretStore)
{
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    session_->authServiceTicket = "ticket-1";
    answer(200, R"({"qvxToken":"tok","flags":[],"deviceDetail":{"deviceID":7,"deviceSharedSecretKey":"s3cret"}})");
    ASSERT_TRUE(authorize().result->isSuccess());
    EXPECT_FALSE(vitrane::app::loadAuthTokenSettings(secrets_)) << "only in builder preview";

    builderPreview_ = true;
    ASSERT_TRUE(authorize().result->isSuccess());
    const auto saved = vitrane::app::loadAuthTokenSettings(secrets_);
    ASSERT_TRUE(saved);
    const std::chrono::duration<double> now = clock.now().time_since_epoch();
    EXPECT_EQ(*saved, (AuthTokenSettings{"tok", "s3cret", "7", "QA2", now.count()}));
    EXPECT_TRUE(saved->isValid(EnvironmentType::qa2));
    // Nothing of it lies in the defaults.
    EXPECT_FALSE(standard_->objectForKey("AuthTokenSettingsKey"));
    std::ifstream defaults(standard_->filePath());
    const std::string text((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

TEST(AuthTokenSettings, ValidForSevenHoursInTheSameEnvironmentWithEveryText)
{
    platform::ManualClock clock;
    platform::ScopedClock installed(clock);
    const std::chrono::duration<double> now = clock.now().time_since_epoch();
    const AuthTokenSettings fresh{"tok", "secret", "7", "QA", now.count()};
    struct Case {
        const char* what;
        std::function<void(AuthTokenSettings&)> change;
        EnvironmentType environment;
        bool valid;
    };
    const std::vector<Case> cases{
        {"fresh", [](AuthTokenSettings&) {}, EnvironmentType::qa, true},
        {"one second short of seven hours", [](AuthTokenSettings& s) { s.time -= 25199; }, EnvironmentType::qa, true},
        {"exactly seven hours", [](AuthTokenSettings& s) { s.time -= 25200; }, EnvironmentType::qa, false},
        {"another environment", [](AuthTokenSettings&) {}, EnvironmentType::qa2, false},
        {"the environment in other letters", [](AuthTokenSettings& s) { s.environment = "qa"; }, EnvironmentType::qa,
            false},
        {"an empty token", [](AuthTokenSettings& s) { s.qvxAuthToken = ""; }, EnvironmentType::qa, false},
        {"an empty secret", [](AuthTokenSettings& s) { s.deviceSharedSecretKey = ""; }, EnvironmentType::qa, false},
        {"no device identifier", [](AuthTokenSettings& s) { s.deviceID.reset(); }, EnvironmentType::qa, false},
        {"no environment", [](AuthTokenSettings& s) { s.environment.reset(); }, EnvironmentType::qa, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        auto settings = fresh;
        entry.change(settings);
        EXPECT_EQ(settings.isValid(entry.environment), entry.valid);
    }
}

TEST(AuthTokenSettings, StoredFormReadsBackEqual)
{
    const AuthTokenSettings settings{"tok", std::nullopt, "7", "PROD", 1'765'000'000.125};
    const auto text = settings.encoded();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
        "{\n  \"deviceID\" : \"7\",\n  \"environment\" : \"PROD\",\n  \"qvxAuthToken\" : \"tok\",\n"
        "  \"time\" : 1765000000.125\n}")
        << "pretty printed, keys sorted";
    EXPECT_EQ(AuthTokenSettings::decoded(*text), settings);
    EXPECT_FALSE(AuthTokenSettings::decoded(R"({"qvxAuthToken":"tok"})")) << "no time";
    EXPECT_FALSE(AuthTokenSettings::decoded(R"({"time":"now"})"));
    EXPECT_EQ(AuthTokenSettings::decoded(R"({"time":3})"), (AuthTokenSettings{{}, {}, {}, {}, 3}));
}
