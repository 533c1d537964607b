#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/configuration/Configuration.h"
#include "app/configuration/tests/ConfigurationTestSupport.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/QVXHeader.h"
#include "testsupport/viewengine/SystemEventRecorder.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "testsupport/TempFolder.h"

namespace app_configuration_tests {

using vitrane::app::Configuration;
using vitrane::app::ConfigurationError;
using vitrane::app::ConfigurationFetchError;
using vitrane::app::EnvironmentType;
using vitrane::core::ConfigurationProfile;
using Value = vitrane::app::PropertyListValue;
using Dictionary = Value::Dictionary;
namespace fs = std::filesystem;

class FixedAdapter final : public vitrane::core::EndpointAdapting {
public:
    std::string base;
    std::string baseURL() const override { return base; }
    vitrane::core::Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override
    {
        return {{std::string(vitrane::core::QVXHeader::transactionID), "TXN-7"}};
    }
};

// A configuration over a shipped copy and defaults the test writes; fetch results come on a
// queue of the test's own.
class ConfigurationTest : public ::testing::Test {
protected:
    std::unique_ptr<Configuration> make(Dictionary shipped, std::optional<Configuration::Profiles> profiles,
        std::optional<std::string> selected = std::nullopt)
    {
        configuration_tests::writeList(temp_.path() / "resources" / "Configuration.plist", shipped);
        auto defaults
            = std::make_shared<platform::UserDefaults>("test", temp_.path() / ("defaults-" + std::to_string(++made_)));
        if (selected)
            defaults->set("selectedEnvironment", *selected);
        Configuration::Settings settings;
        settings.packagesFolder = packages();
        settings.resourcesFolder = temp_.path() / "resources";
        settings.defaults = defaults;
        if (profiles)
            settings.profileCheck = [profiles, this] {
                ++profileChecks_;
                return *profiles;
            };
        settings.bootstrappedStoreNumber = [this] { return bootstrapped_; };
        settings.setEnvironment = [this](EnvironmentType environment) { switches_.push_back(environment); };
        settings.callbackQueue = queue_;
        settings.appVersion = "9.8";
        return std::make_unique<Configuration>(std::move(settings));
    }
    fs::path packages() const { return temp_.path() / "packages"; }

    testsupport::TempFolder temp_{"app-configuration"};
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::errors();
    platform::DispatchQueue queue_ = platform::DispatchQueue::serial("configuration-tests");
    std::optional<std::string> bootstrapped_;
    std::vector<EnvironmentType> switches_;
    std::atomic<int> profileChecks_{0};
    int made_ = 0;
};

TEST_F(ConfigurationTest, EnvironmentFollowsProfilesSelectionAndConfiguration)
{
    const Configuration::Profiles some{ConfigurationProfile::profile_QA};
    struct Row {
        const char* environment;
        Configuration::Profiles profiles;
        std::optional<std::string> selected;
        EnvironmentType expected;
    };
    const std::vector<Row> table{
        {"UAT", some, "QA2", EnvironmentType::qa2},
        {"UAT", some, std::nullopt, EnvironmentType::uat},
        {"UAT", some, "qa2", EnvironmentType::production},
        {"prod", some, std::nullopt, EnvironmentType::production},
        {"Staging", some, std::nullopt, EnvironmentType::staging},
        // Without profiles the computer is in production from the start, whatever is configured.
        {"UAT", {}, std::nullopt, EnvironmentType::production},
        {"UAT", {}, "QA2", EnvironmentType::production},
    };
    for (const auto& row : table) {
        switches_.clear();
        const auto configuration = make({{"Environment", row.environment}}, row.profiles, row.selected);
        EXPECT_EQ(configuration->currentEnvironment(), row.expected) << row.environment;
        // The profiles were answered before the first read and are published.
        EXPECT_EQ(configuration->installedProfiles(), row.profiles);
        configuration->refreshInstalledProfiles();
        configuration->enforceProductionWithoutProfiles();
        // So the production rule never ends a launch.
        EXPECT_TRUE(switches_.empty()) << row.environment;
    }
}

TEST_F(ConfigurationTest, BaseURLComesOnlyFromAConfiguredHostText)
{
    const auto configuration = make(
        {{"Environments",
            Dictionary{{"QA", Dictionary{{"host", "qa.example.test:8443"}}}, {"Dev", Dictionary{{"host", 42}}}}}},
        Configuration::Profiles{});
    EXPECT_EQ(vitrane::app::baseURL(EnvironmentType::qa, *configuration), "https://qa.example.test:8443");
    EXPECT_EQ(vitrane::app::baseURL(EnvironmentType::dev, *configuration), std::nullopt);
    EXPECT_EQ(vitrane::app::baseURL(EnvironmentType::production, *configuration), std::nullopt);
}

TEST_F(ConfigurationTest, SarvoPersistentStoreNeedsABootstrappedStoreInTheList)
{
    const auto configuration = make({}, Configuration::Profiles{});
    EXPECT_FALSE(configuration->isSarvoPersistentStore());
    bootstrapped_ = "R095";
    EXPECT_TRUE(configuration->isSarvoPersistentStore());
    configuration->saveServerConfiguration({{"SarvoPersistenceStoreNumbers", Value::Array{"R001"}}}, "1");
    EXPECT_FALSE(configuration->isSarvoPersistentStore());
    bootstrapped_ = "R001";
    EXPECT_TRUE(configuration->isSarvoPersistentStore());
}

TEST_F(ConfigurationTest, ProfileCheckLoadsTheStoredServerCopy)
{
    {
        const auto first = make({{"Interval", 1}}, Configuration::Profiles{});
        first->saveServerConfiguration({{"Interval", 2}}, "1");
    }
    const auto next = make({{"Interval", 1}}, Configuration::Profiles{});
    EXPECT_EQ(next->integer("Interval", -1), 1);
    next->refreshInstalledProfiles();
    EXPECT_EQ(next->integer("Interval", -1), 2);
    EXPECT_EQ(next->installedProfiles(), Configuration::Profiles{});
}

// Fetches against a loopback server answering as the test says.
class ConfigurationFetchTest : public ConfigurationTest {
protected:
    void SetUp() override
    {
        server_.Get("/api/v1/device/configuration", [this](const httplib::Request&, httplib::Response& response) {
            ++requests_;
            const std::lock_guard lock(servedMutex_);
            response.status = status_;
            response.set_content(body_, "application/json");
        });
        server_.Get("/api/v1/device/update/configuration",
            [this](const httplib::Request& request, httplib::Response& response) {
                ++requests_;
                const std::lock_guard lock(servedMutex_);
                notifyUUID_ = request.get_param_value("notifyUUID");
                response.set_content(body_, "application/json");
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
        adapter_->base = "http://127.0.0.1:" + std::to_string(port_);
        manager_ = vitrane::core::NetworkRequestManager::make(adapter_, 10);
        observer_ = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(vitrane::app::configurationDidChangeNotification), {}, std::nullopt,
            [this](const platform::Notification&) {
                // What a reader sees when the change is announced.
                announcedIntervals_.push_back(configuration_ ? configuration_->integer("Interval", -1) : -2);
            });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(observer_);
        server_.stop();
        thread_.join();
    }

    std::optional<ConfigurationFetchError> fetch(std::optional<std::string> notifyUUID = std::nullopt)
    {
        std::promise<std::optional<ConfigurationFetchError>> done;
        configuration_->fetchAppConfiguration(manager_, std::move(notifyUUID),
            [&](std::optional<ConfigurationFetchError> error) { done.set_value(error); });
        auto future = done.get_future();
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "no completion";
            return std::nullopt;
        }
        return future.get();
    }
    Dictionary shipped() const
    {
        return {{"Interval", 1}, {"Environments", Dictionary{{"PROD", Dictionary{{"host", "127.0.0.1"}}}}}};
    }
    // The server's thread reads the answer and records the request under the lock: the socket
    // between the test and the server orders nothing for the thread sanitizer.
    void answer(std::string body, int status = 200)
    {
        const std::lock_guard lock(servedMutex_);
        body_ = std::move(body);
        status_ = status;
    }
    std::string notifyUUID()
    {
        const std::lock_guard lock(servedMutex_);
        return notifyUUID_;
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> requests_{0};
    std::mutex servedMutex_;
    int status_ = 200;
    std::string body_;
    std::string notifyUUID_;
    std::shared_ptr<FixedAdapter> adapter_ = std::make_shared<FixedAdapter>();
    std::shared_ptr<vitrane::core::NetworkRequestManager> manager_;
    std::unique_ptr<Configuration> configuration_;
    platform::NotificationObserverToken observer_;
    std::vector<std::int64_t> announcedIntervals_;
};

TEST_F(ConfigurationFetchTest, ObjectOrQuotedObjectIsStoredBeforeSuccessIsTold)
{
    configuration_ = make(shipped(), Configuration::Profiles{});
    answer(R"("{\"Interval\":5,\"Gone\":null}")");
    EXPECT_EQ(fetch(), std::nullopt);
    EXPECT_EQ(configuration_->integer("Interval", -1), 5);
    EXPECT_EQ(announcedIntervals_, std::vector<std::int64_t>{5});
    EXPECT_EQ(configuration_->dictionary(), (Dictionary{{"Interval", 5}}));

    answer(R"({"Interval":6})");
    EXPECT_EQ(fetch("N-1"), std::nullopt);
    EXPECT_EQ(notifyUUID(), "N-1");
    EXPECT_EQ(configuration_->integer("Interval", -1), 6);
    EXPECT_EQ(announcedIntervals_, (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(events_->messages(), std::vector<std::string>{});
}

TEST_F(ConfigurationFetchTest, FailedStoreIsReportedAndNotAnnounced)
{
    configuration_ = make(shipped(), Configuration::Profiles{});
    fs::remove_all(packages());
    std::ofstream(packages()) << "a file where the folder belongs";
    answer(R"({"Interval":5})");
    const auto error = fetch();
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<ConfigurationError>(*error).kind(), ConfigurationError::Kind::failedToStoreServerConfiguration);
    EXPECT_EQ(configuration_->integer("Interval", -1), 1);
    EXPECT_TRUE(announcedIntervals_.empty());
    EXPECT_EQ(events_->count("Failed to store server configuration for version 9.8"), 1U);
}

TEST_F(ConfigurationFetchTest, RefusedBodiesAndStatusesKeepTheConfiguration)
{
    configuration_ = make(shipped(), Configuration::Profiles{});
    struct Row {
        int status;
        const char* body;
        std::string event;
    };
    const std::vector<Row> table{
        {200, "[1,2]", "Failed to get app configuration for version 9.8: serverConfigurationIsNotAValidJSONFormat"},
        {200, R"("[1]")", "Failed to get app configuration for version 9.8: serverConfigurationIsNotAValidJSONFormat"},
        {200, "\"", "Failed to get app configuration for version 9.8: serverConfigurationIsNotAValidJSONFormat"},
        {304, "", ""},
        {500, R"({"Interval":9})", ""},
    };
    for (const auto& row : table) {
        events_->clear();
        answer(row.body, row.status);
        const auto error = fetch();
        ASSERT_TRUE(error) << row.body;
        if (row.status == 200) {
            EXPECT_EQ(std::get<ConfigurationError>(*error).kind(),
                ConfigurationError::Kind::serverConfigurationIsNotAValidJSONFormat);
            EXPECT_EQ(events_->messages(), std::vector<std::string>{row.event});
        } else {
            const auto& network = std::get<foundation::network::TolvarNetworkError>(*error);
            EXPECT_EQ(network.kind(), foundation::network::TolvarNetworkError::Kind::statusCode);
            ASSERT_TRUE(network.response());
            EXPECT_EQ(network.response()->statusCode(), row.status);
        }
        EXPECT_EQ(configuration_->integer("Interval", -1), 1) << row.status;
    }
    EXPECT_TRUE(announcedIntervals_.empty());
}

TEST_F(ConfigurationFetchTest, RefusedConnectionSendsTheTransactionThenTheVersionEvent)
{
    configuration_ = make(shipped(), Configuration::Profiles{});
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    adapter_->base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const auto error = fetch();
    ASSERT_TRUE(error);
    const auto messages = events_->messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[0], "Failed to get app configuration for assetID (No AssetID passed) with TXN ID: ");
    EXPECT_TRUE(messages[1].starts_with("Failed to get app configuration for version 9.8: ")) << messages[1];
    EXPECT_EQ(configuration_->integer("Interval", -1), 1);
}

TEST_F(ConfigurationFetchTest, EnvironmentWithoutHostFailsAtOnceWithOneEventPerRun)
{
    configuration_ = make({{"Interval", 1}}, Configuration::Profiles{});
    for (int i = 0; i < 2; ++i) {
        const auto error = fetch();
        ASSERT_TRUE(error);
        EXPECT_EQ(std::get<foundation::network::TolvarNetworkError>(*error).kind(),
            foundation::network::TolvarNetworkError::Kind::missingURL);
    }
    EXPECT_EQ(requests_.load(), 0);
    EXPECT_EQ(events_->messages(), std::vector<std::string>{"No content server is configured for environment PROD"});
}

TEST(ConfigurationBody, QuotedObjectWithEscapedQuotesIsTheObject)
{
    const auto parsed = Configuration::parseConfigurationBody(R"("{\"A\":{\"B\":\"x\"},\"N\":[1,null]}")");
    ASSERT_TRUE(std::holds_alternative<Dictionary>(parsed));
    EXPECT_EQ(std::get<Dictionary>(parsed),
        (Dictionary{{"A", Dictionary{{"B", "x"}}}, {"N", Value::Array{1, Value::Null{}}}}));
    for (const char* refused : {"", "\"\"", "null", "\"{\\\"A\\\":1\"", "{\"A\":1}x"})
        EXPECT_TRUE(std::holds_alternative<ConfigurationError>(Configuration::parseConfigurationBody(refused)))
            << refused;
}

} // namespace app_configuration_tests

namespace app_configuration_tests {

TEST(ShippedConfiguration, HoldsTheKeyTableDefaultsProductionAndNoHosts)
{
    const testsupport::TempFolder temp("shipped-configuration");
    auto defaults = std::make_shared<platform::UserDefaults>("shipped", temp.path() / "defaults");
    Configuration::Settings settings;
    settings.packagesFolder = temp.path() / "packages";
    settings.defaults = defaults;
    settings.profileCheck = [] { return Configuration::Profiles{ConfigurationProfile::profile_QA}; };
    settings.callbackQueue = platform::DispatchQueue::serial("shipped-configuration");
    const Configuration configuration(std::move(settings));
    using Keys = Configuration::Keys;
    EXPECT_EQ(configuration.string(Keys::environment, ""), "PROD");
    EXPECT_EQ(configuration.currentEnvironment(), EnvironmentType::production);
    EXPECT_EQ(configuration.getValue("Environments"), std::nullopt);
    for (const auto environment : foundation::allCases<EnvironmentType>())
        EXPECT_EQ(vitrane::app::baseURL(environment, configuration), std::nullopt);
    // Each key is present with its table default (a read with another default gives the table's).
    struct RealRow {
        std::string_view key;
        double value;
    };
    for (const auto& row : std::vector<RealRow>{
             {Keys::deviceConfigurationTTLCheckInterval, Keys::defaultDeviceConfigurationTTLCheckInterval},
             {Keys::applicationTimeoutInSeconds, Keys::defaultApplicationTimeoutInSeconds},
             {Keys::personalizedComparePollingInterval, Keys::defaultPersonalizedComparePollingInterval},
             {Keys::userTrackingUploadDuration, Keys::defaultUserTrackingUploadDuration},
             {Keys::periodicHealthReportFrequency, Keys::defaultPeriodicHealthReportFrequency},
             {Keys::systemEventUploadTimerInterval, Keys::defaultSystemEventUploadTimerInterval},
             {Keys::autoLockTimeoutInterval, Keys::defaultAutoLockTimeoutInterval},
             {Keys::quietHoursStartTime, Keys::defaultQuietHoursStartTime},
             {Keys::quietHoursEndTime, Keys::defaultQuietHoursEndTime},
             {Keys::storeNormalBeforeOpen, Keys::defaultStoreNormalBeforeOpen},
             {Keys::storeBlackoutAfterClose, Keys::defaultStoreBlackoutAfterClose}})
        EXPECT_EQ(configuration.real(row.key, 12345), row.value) << row.key;
    EXPECT_EQ(configuration.integer(Keys::verifyContentTimerInterval, 0), Keys::defaultVerifyContentTimerInterval);
    EXPECT_EQ(
        configuration.integer(Keys::maximumUpdateDelayTimeInterval, 0), Keys::defaultMaximumUpdateDelayTimeInterval);
    EXPECT_EQ(configuration.integer(Keys::videoDownloadTimerInterval, 0), Keys::defaultVideoDownloadTimerInterval);
    for (const auto key : {Keys::shouldTrackHealth, Keys::shouldBlockDownloadingContentDuringStoreHours,
             Keys::shouldBlockDownloadingVideoDuringStoreHours})
        EXPECT_TRUE(configuration.boolean(key, false)) << key;
    EXPECT_EQ(configuration.stringArray(Keys::sarvoPersistenceStoreNumbers, {}), Keys::defaultStoreNumbers());
    EXPECT_EQ(configuration.stringArray(Keys::quietHoursStoreNumbers, {}), Keys::defaultStoreNumbers());
}

} // namespace app_configuration_tests
