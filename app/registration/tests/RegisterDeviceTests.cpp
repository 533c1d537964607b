#include <boost/json/parse.hpp>

#include "app/registration/tests/RegistrationTestSupport.h"

namespace registration_tests {
namespace {

constexpr const char* registerPath = "/api/v1/device/register";
constexpr const char* registerAnswer = R"({"vastelCDNPackageURL":"https://cdn.example/p.zip",
    "vastelCDNPackageMD5":"ABC","packageId":"PKG-1","targetDeviceCode":"J1","zmmDeviceType":"Desk",
    "encryptionKey":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="})";

class RegisterDeviceTest : public RegistrationFixture {
protected:
    void SetUp() override
    {
        RegistrationFixture::SetUp();
        server_.script("POST", registerPath, testsupport::ScriptedAnswer{.body = registerAnswer});
    }

    void selectBoth(std::optional<std::string> packageID = std::string("PKG-9"))
    {
        session_->selectedProductSet = testProductSet(std::move(packageID));
        session_->selectedStore = testStore();
    }

    boost::json::object sentBody()
    {
        const auto sent = server_.requests(registerPath);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? boost::json::object{} : boost::json::parse(sent.back().body).as_object();
    }

    std::vector<std::string> keysOf(const boost::json::object& body) const
    {
        std::vector<std::string> keys;
        for (const auto& item : body)
            keys.emplace_back(item.key());
        return keys;
    }
};

TEST_F(RegisterDeviceTest, TheChecksRunInOrderAndLeaveThePreviewFlagAlone)
{
    struct Case {
        const char* name;
        bool productSet;
        bool store;
        bool serial;
        bool productType;
        QVAError::Kind expected;
    };
    const Case cases[] = {
        {"neither product set nor store", false, false, true, true, QVAError::Kind::productSetNotSelected},
        {"no store", true, false, true, true, QVAError::Kind::storeNotSelected},
        {"no serial number", true, true, false, true, QVAError::Kind::serialNumberMissing},
        {"no product type", true, true, false, false, QVAError::Kind::serialNumberMissing},
        {"no product type only", true, true, true, false, QVAError::Kind::productModelIdentifierMissing},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        session_->selectedProductSet = check.productSet ? std::optional(testProductSet(std::nullopt)) : std::nullopt;
        session_->selectedStore = check.store ? std::optional(testStore()) : std::nullopt;
        RegistrationManager::Collaborators collaborators;
        collaborators.session = session_;
        collaborators.requestManager = manager_;
        collaborators.deviceFacts = server_tests::testDeviceFacts();
        if (!check.serial)
            collaborators.deviceFacts.serialNumber = [] { return std::optional<std::string>(); };
        if (!check.productType)
            collaborators.deviceFacts.productType = [] { return std::optional<std::string>(); };
        auto manager = std::make_shared<RegistrationManager>(std::move(collaborators));
        std::optional<RegistrationManager::RegisterResult> outcome;
        manager->registerDevice(true, std::nullopt, [&](auto result) { outcome.emplace(std::move(result)); });
        ASSERT_TRUE(outcome.has_value()) << "refused before returning";
        ASSERT_TRUE(outcome->isFailure());
        const auto error = outcome->error();
        EXPECT_TRUE(isQVAError(&error, check.expected));
        EXPECT_FALSE(standard_->objectForKey("isPreviewingPackage").has_value());
    }
    EXPECT_TRUE(server_.requests(registerPath).empty());
}

TEST_F(RegisterDeviceTest, TheBodyHoldsItsFieldsInOrderAndLeavesOutWhatIsAbsent)
{
    selectBoth();
    session_->pushNotificationDeviceToken.reset();
    const auto result = registerDevice(false);
    ASSERT_TRUE(result.isSuccess());
    const auto body = sentBody();
    EXPECT_EQ(keysOf(body),
        (std::vector<std::string>{"storeNumber", "deviceSerialNumber", "deviceOsVersion", "devicePartNumber", "lindrel",
            "deviceLocale", "deviceType", "appVersion", "deviceIpAddress", "planoID", "productModelIdentifier",
            "preview"}));
    EXPECT_EQ(body.at("storeNumber"), "R123");
    EXPECT_EQ(body.at("deviceOsVersion"), "12.11.0");
    EXPECT_EQ(body.at("devicePartNumber"), "H1");
    EXPECT_EQ(body.at("lindrel"), true);
    EXPECT_EQ(body.at("preview"), false);
    EXPECT_EQ(body.at("appVersion"), "4.2.0");
    EXPECT_EQ(body.at("planoID"), "PLANO-7");
    EXPECT_EQ(standard_->boolForKey("isPreviewingPackage"), false);
    ASSERT_TRUE(standard_->objectForKey("isPreviewingPackage").has_value());

    // With a location and a push token both are sent; a device preview sends the package.
    server_.clearRequests();
    location_ = platform::Coordinate{47.25, 8.0};
    session_->pushNotificationDeviceToken = "TOKEN";
    ASSERT_TRUE(registerDevice(true, std::string("ARCH-1")).isSuccess());
    const auto preview = sentBody();
    EXPECT_EQ(preview.at("latitude"), "47.25");
    EXPECT_EQ(preview.at("longitude"), "8.0");
    EXPECT_EQ(preview.at("pushToken"), "TOKEN");
    EXPECT_EQ(preview.at("preview"), true);
    EXPECT_EQ(preview.at("packageID"), "PKG-9");
    EXPECT_EQ(preview.at("previewArchiveId"), "ARCH-1");
    EXPECT_FALSE(preview.contains("dockID"));
    EXPECT_TRUE(standard_->boolForKey("isPreviewingPackage"));
}

TEST_F(RegisterDeviceTest, OutsideAPreviewThePackageIsNotSentAndAPreviewWithoutOneLogsNil)
{
    selectBoth(std::string("PKG-9"));
    ASSERT_TRUE(registerDevice(false).isSuccess());
    EXPECT_FALSE(sentBody().contains("packageID"));

    server_.clearRequests();
    selectBoth(std::nullopt);
    testsupport::LogRecorder logs;
    ASSERT_TRUE(registerDevice(true).isSuccess());
    EXPECT_FALSE(sentBody().contains("packageID"));
    EXPECT_TRUE(logs.contains("Registering on device preview env=PROD packageID=nil"));
}

TEST_F(RegisterDeviceTest, RefusingStatusesBecomeServerErrorsOrUnknown)
{
    selectBoth();
    const std::string errorBody
        = R"({"status":404,"message":"No package","timestamp":1,"path":"/api/v1/device/register","error":"Not Found"})";
    struct Case {
        int status;
        std::string body;
        QVAError::Kind expected;
    };
    const Case cases[] = {{404, errorBody, QVAError::Kind::serverError}, {500, "", QVAError::Kind::unknown}};
    for (const auto& answer : cases) {
        SCOPED_TRACE(answer.status);
        server_.script("POST", registerPath, testsupport::ScriptedAnswer{.status = answer.status, .body = answer.body});
        const auto result = registerDevice(false);
        ASSERT_TRUE(result.isFailure());
        const auto error = result.error();
        ASSERT_TRUE(isQVAError(&error, answer.expected));
        if (answer.expected == QVAError::Kind::serverError) {
            EXPECT_EQ(error.as<QVAError>()->response()->message, "No package");
        }
        EXPECT_EQ(events_->count("Register device failed with error code: " + std::to_string(answer.status)), 1u);
    }
    const server_tests::AnalyticsRecorder::Event event{
        "app-error", "AppError", {{"AppError", "device registration error"}}};
    EXPECT_EQ(std::ranges::count(analytics_->events(), event), 2);
}

TEST_F(RegisterDeviceTest, AnAnswerWithoutTargetDeviceCodeFailsAndKeepsTheStatusMap)
{
    selectBoth();
    session_->localContentStatusMap()->set(vitrane::app::ContentAssetID::package, "OLD");
    server_.script("POST", registerPath,
        testsupport::ScriptedAnswer{
            .body = R"({"vastelCDNPackageURL":"u","vastelCDNPackageMD5":"m","packageId":"p"})"});
    const auto result = registerDevice(false);
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(events_->countStartingWith("Registration error: "), 1u);
    EXPECT_EQ(session_->localContentStatusMap()->map().size(), 1u);
}

TEST_F(RegisterDeviceTest, SuccessEmptiesAndSavesTheStatusMapAndTheDumpHidesTheKey)
{
    selectBoth();
    session_->localContentStatusMap()->set(vitrane::app::ContentAssetID::package, "OLD");
    session_->localContentStatusMap()->save(*standard_, "contentStatusValues");
    server_.script("POST", registerPath, testsupport::ScriptedAnswer{.body = registerAnswer});
    testsupport::LogRecorder logs;
    const auto result = registerDevice(false);
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value().packageId, "PKG-1");
    EXPECT_EQ(result.value().encryptionKey, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    EXPECT_TRUE(session_->localContentStatusMap()->map().empty());
    const auto saved = standard_->dictionaryForKey("contentStatusValues");
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->empty());

    bool dumped = false;
    for (const auto& [level, message] : logs.entries()) {
        if (message.starts_with("RegisterResponse = ")) {
            dumped = true;
            EXPECT_NE(message.find("packageId: \"PKG-1\""), std::string::npos);
            EXPECT_EQ(message.find("AAECAwQF"), std::string::npos) << "the key is a secret";
        }
    }
    EXPECT_TRUE(dumped);
}

TEST(RegisterResponseTest, TheAttractLoopTypeComesFromTheAnswerFirst)
{
    RegistrationManager::RegisterResponse response;
    response.targetDeviceCode = "J1";
    response.zmmDeviceType = "Desk";
    response.internalPackageProperties = "{}";
    EXPECT_EQ(response.resolvedZmmDeviceType(), "Desk");
    response.zmmDeviceType.reset();
    EXPECT_EQ(response.resolvedZmmDeviceType(), std::nullopt);
    response.internalPackageProperties.reset();
    EXPECT_EQ(response.resolvedZmmDeviceType(), std::nullopt);
}

TEST(RegisterResponseTest, DumpsNameThePresenceOfTheKeyOnly)
{
    RegistrationManager::UpdatePackageResponse update;
    update.packageId = "PKG-2";
    update.encryptionKey = "SECRET-KEY";
    EXPECT_EQ(update.description().find("SECRET-KEY"), std::string::npos);
    EXPECT_NE(update.description().find("encryptionKey: <redacted>"), std::string::npos);
    update.encryptionKey.reset();
    EXPECT_NE(update.description().find("encryptionKey: nil"), std::string::npos);
}

// A signed download address carries its signature in its query: the dumps keep the address and
// the parameters' names, not their values.
TEST(RegisterResponseTest, DumpsShowTheDownloadAddressWithoutItsSignature)
{
    const std::string address = "https://cdn.example/pkg.zip?Expires=99&Signature=SIGNED-PART&Key-Pair-Id=K1";
    const std::string shown = "vastelCDNPackageURL: \"https://cdn.example/pkg.zip?Expires=<redacted>"
                              "&Signature=<redacted>&Key-Pair-Id=<redacted>\"";
    RegistrationManager::UpdatePackageResponse update;
    update.vastelCDNPackageURL = address;
    RegistrationManager::RegisterResponse registered;
    registered.vastelCDNPackageURL = address;
    for (const auto& text : {update.description(), registered.description()}) {
        EXPECT_EQ(text.find("SIGNED-PART"), std::string::npos) << text;
        EXPECT_EQ(text.find("K1"), std::string::npos) << text;
        EXPECT_NE(text.find(shown), std::string::npos) << text;
    }
}

} // namespace
} // namespace registration_tests
