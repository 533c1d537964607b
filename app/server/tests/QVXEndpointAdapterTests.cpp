// The common request headers, read from a real session and sent to the test content server.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <thread>

#include "app/server/DeviceEndpoints.h"
#include "app/server/tests/ServerTestSupport.h"
#include "content/backend/QVXHeader.h"
#include "content/dataservices/Store.h"
#include "content/support/AppVersionInfo.h"
#include "platform/time/Clock.h"

using foundation::network::RequestMode;
using vitrane::core::QVXHeader;

namespace {

// What the key must be, computed here with OpenSSL alone.
std::string expectedAccessKey(const std::string& message, const std::string& secret)
{
    unsigned char code[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
        reinterpret_cast<const unsigned char*>(message.data()), message.size(), code, &length);
    std::string encoded(4 * ((length + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), code, static_cast<int>(length));
    return encoded;
}

std::optional<std::string> field(const vitrane::core::Endpoint::HeaderFields& headers, std::string_view name)
{
    const auto found = headers.find(std::string(name));
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

vitrane::core::Store storeNumbered(std::string number)
{
    vitrane::core::Store store = vitrane::core::Store::empty();
    store.storeNumber = std::move(number);
    store.storeName = "Test Store";
    return store;
}

class HeaderTest : public server_tests::ServerFixture { };

} // namespace

TEST_F(HeaderTest, AccessKeySignsTheIdentifierAndTimestampWithTheSecret)
{
    platform::ManualClock clock(platform::Clock::WallTime(std::chrono::milliseconds(1'765'000'123'900)));
    platform::ScopedClock scoped(clock);
    struct Row {
        std::optional<std::string> secret;
    };
    for (const auto& row : {Row{"s3cr3t-\xc3\xa9"}, Row{""}, Row{std::nullopt}}) {
        session_->setDeviceSharedSecretKey(row.secret);
        const auto first = adapter_->headerFields(RequestMode::noAuth);
        const auto second = adapter_->headerFields(RequestMode::noAuth);
        if (!row.secret) {
            EXPECT_FALSE(field(first, QVXHeader::accessKey));
            EXPECT_FALSE(field(first, QVXHeader::timestamp));
            continue;
        }
        // The whole second, cut towards zero.
        EXPECT_EQ(field(first, QVXHeader::timestamp), "1765000123");
        EXPECT_EQ(field(first, QVXHeader::accessKey), expectedAccessKey("314159_1765000123", *row.secret));
        EXPECT_EQ(field(first, QVXHeader::accessKey)->size(), 44u);
        // Two requests in one second share timestamp and key, never the transaction.
        EXPECT_EQ(field(second, QVXHeader::accessKey), field(first, QVXHeader::accessKey));
        EXPECT_EQ(field(second, QVXHeader::timestamp), field(first, QVXHeader::timestamp));
        EXPECT_NE(field(second, QVXHeader::transactionID), field(first, QVXHeader::transactionID));
    }
}

TEST_F(HeaderTest, FixedHeadersIdentifyTheApplicationAndDevice)
{
    const auto headers = adapter_->headerFields(RequestMode::noAuth);
    const auto& version = vitrane::core::AppVersionInfo::current();
    EXPECT_EQ(field(headers, "Accept"), "application/json");
    EXPECT_EQ(field(headers, "Content-Type"), "application/json");
    EXPECT_EQ(field(headers, "User-Agent"),
        "Scovel/" + version.appVersion + " (" + version.appBuildNumber + ") Abc12,3/12.11.0");
    EXPECT_EQ(field(headers, QVXHeader::appID), "314159");
    EXPECT_EQ(field(headers, QVXHeader::appVersion), version.appVersion);
    EXPECT_EQ(field(headers, QVXHeader::appName), "Vitrane Orvek");
    EXPECT_EQ(field(headers, QVXHeader::deviceType), "Orvek Mini");
    EXPECT_EQ(field(headers, QVXHeader::sandbox), "false");
    const auto transaction = field(headers, QVXHeader::transactionID).value_or("");
    ASSERT_EQ(transaction.size(), 36u);
    EXPECT_TRUE(foundation::UUID::fromString(transaction));
    for (const char c : transaction)
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << transaction;
    // Without a session value, its headers are left out.
    for (const auto name : {QVXHeader::deviceID, QVXHeader::storeNumber, QVXHeader::qvxToken})
        EXPECT_FALSE(field(headers, name)) << name;

    // A model identifier that is unknown stays as it is; no product name, no device type.
    auto facts = server_tests::testDeviceFacts();
    facts.productType = []() -> std::optional<std::string> { return "UNKNOWN"; };
    facts.productName = []() -> std::optional<std::string> { return std::nullopt; };
    const auto unknown = makeAdapter(facts)->headerFields(RequestMode::noAuth);
    EXPECT_TRUE(field(unknown, "User-Agent")->ends_with(") UNKNOWN/12.11.0"));
    EXPECT_FALSE(field(unknown, QVXHeader::deviceType));
}

TEST_F(HeaderTest, TokenOnlyWhereAuthorisationIsRequired)
{
    session_->qvxAuthToken = std::string("token-1");
    EXPECT_EQ(field(adapter_->headerFields(RequestMode::requiresAuth), QVXHeader::qvxToken), "token-1");
    EXPECT_FALSE(field(adapter_->headerFields(RequestMode::noAuth), QVXHeader::qvxToken));
    EXPECT_FALSE(field(adapter_->headerFields(RequestMode::authRequest), QVXHeader::qvxToken));
}

TEST_F(HeaderTest, StoreAndDeviceComeFromTheSessionDefaults)
{
    standard_->set("storeNumber", std::string("R456"));
    auto headers = adapter_->headerFields(RequestMode::noAuth);
    EXPECT_EQ(field(headers, QVXHeader::storeNumber), "R456");
    // A bootstrapped store wins over the selected store's number.
    session_->setBootstrappedStore(storeNumbered("R123"));
    headers = adapter_->headerFields(RequestMode::noAuth);
    EXPECT_EQ(field(headers, QVXHeader::storeNumber), "R123");
}

// The device's number: the one authorisation gave the session, which goes with its shared secret;
// before that, the one a builder's launch names; else none.
TEST_F(HeaderTest, TheDeviceIsNamedByTheNumberItWasAuthorisedWith)
{
    struct Row {
        const char* name;
        std::optional<std::string> authorised; // the session's device number ("deviceIDKey")
        std::optional<std::string> launch; // a builder's launch value ("deviceID")
        std::optional<std::string> header;
    };
    const Row rows[] = {
        {"authorised only", "7001", std::nullopt, "7001"},
        {"builder's launch only", std::nullopt, "42", "42"},
        {"both: the authorised one", "7001", "42", "7001"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        session_->setDeviceID(row.authorised);
        if (row.launch)
            standard_->set("deviceID", *row.launch);
        else
            standard_->removeObject("deviceID");
        EXPECT_EQ(field(adapter_->headerFields(RequestMode::noAuth), QVXHeader::deviceID), row.header);
        EXPECT_EQ(field(adapter_->headerFields(RequestMode::requiresAuth), QVXHeader::deviceID), row.header);
    }
}

TEST_F(HeaderTest, RequestsCarryTheHeadersAndAnEndpointsOwnStoreNumberWins)
{
    session_->setBootstrappedStore(storeNumbered("R123"));
    session_->setDeviceSharedSecretKey(std::string("secret"));
    session_->qvxAuthToken = std::string("token-2");
    // The base address is the configured environment's.
    EXPECT_EQ(adapter_->baseURL(), server_.baseURL());

    ASSERT_TRUE(send(vitrane::app::endpoints::planogramSync("P-1", "R999")).isSuccess());
    const auto request = lastRequest();
    EXPECT_EQ(request.header(QVXHeader::storeNumber), "R999");
    EXPECT_EQ(request.header(QVXHeader::qvxToken), "token-2");
    EXPECT_EQ(request.header(QVXHeader::appID), "314159");
    EXPECT_EQ(request.header(QVXHeader::sandbox), "false");
    const auto timestamp = request.header(QVXHeader::timestamp);
    ASSERT_TRUE(timestamp);
    EXPECT_EQ(request.header(QVXHeader::accessKey), expectedAccessKey("314159_" + *timestamp, "secret"));
}

TEST_F(HeaderTest, BaseURLIsTakenOnceEvenWhenFirstAskedFromManyThreads)
{
    const auto adapter = makeAdapter();
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = adapter->baseURL(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& url : seen)
        EXPECT_EQ(url, server_.baseURL());
    // Kept for the run, whatever the configuration says later.
    configuration_->saveServerConfiguration(
        {{"Environments",
            vitrane::app::PropertyListValue::Dictionary{
                {"PROD", vitrane::app::PropertyListValue::Dictionary{{"host", "other.example"}}}}}},
        "1");
    EXPECT_EQ(adapter->baseURL(), server_.baseURL());
}

TEST_F(HeaderTest, HeadersBuiltOffTheMainThreadReadTheSessionThere)
{
    session_->qvxAuthToken = std::string("token-3");
    std::optional<vitrane::core::Endpoint::HeaderFields> headers;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        headers = adapter_->headerFields(RequestMode::requiresAuth);
        done = true;
    });
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(headers);
    EXPECT_EQ(field(*headers, QVXHeader::qvxToken), "token-3");
}
