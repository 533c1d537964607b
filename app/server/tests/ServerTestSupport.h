#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/server/DeviceFacts.h"
#include "app/server/QVXEndpointAdapter.h"
#include "app/session/Session.h"
#include "content/backend/NetworkRequestManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/contentserver/ContentServer.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace server_tests {

// Keeps the analytics events logged while it is installed.
class AnalyticsRecorder final : public vitrane::app::AnalyticsEvents {
public:
    struct Event {
        std::string type;
        std::string name;
        Values values;
        bool operator==(const Event&) const = default;
    };

    void logEvent(const std::string& type, const std::string& name, const Values& values) override
    {
        const std::lock_guard lock(mutex_);
        events_.push_back({type, name, values});
    }
    std::vector<Event> events() const
    {
        const std::lock_guard lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

inline vitrane::app::DeviceFacts testDeviceFacts()
{
    return vitrane::app::DeviceFacts{
        .serialNumber = []() -> std::optional<std::string> { return "C02SERIAL"; },
        .productType = []() -> std::optional<std::string> { return "Abc12_3"; },
        .productName = []() -> std::optional<std::string> { return "Orvek Mini"; },
        .primaryIPV4Address = []() -> std::optional<std::string> { return "10.0.0.7"; },
        .systemVersion = [] { return std::string("12.11.0"); },
    };
}

// The application's server side as the tests meet it: the test content server, a configuration
// whose production environment names it, a session over defaults in a temporary folder, and a
// request manager with the common headers that trusts the server's root.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        vitrane::app::AnalyticsEvents::setShared(analytics_);
        writeShippedConfiguration();
        vitrane::app::Configuration::Settings settings;
        settings.packagesFolder = packages();
        settings.resourcesFolder = temp_.path() / "resources";
        settings.defaults = standard_;
        settings.profileCheck = [] { return vitrane::app::Configuration::Profiles{}; };
        configuration_ = std::make_shared<vitrane::app::Configuration>(std::move(settings));

        vitrane::app::Session::Collaborators collaborators;
        collaborators.packagesFolder = [this] { return packages(); };
        collaborators.legacySecretStore = platform::SecretStore::makeFileStore(temp_.path() / "secrets");
        session_ = std::make_shared<vitrane::app::Session>(nullptr, standard_, nullptr, std::move(collaborators));
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return session_->hasFinishedStartUp(); }));

        adapter_ = makeAdapter();
        auto sessionConfiguration = server_.sessionConfiguration();
        sessionConfiguration.timeoutIntervalForRequest = 20;
        manager_ = vitrane::core::NetworkRequestManager::make(adapter_, sessionConfiguration, std::nullopt);
    }
    void TearDown() override { vitrane::app::AnalyticsEvents::setShared(nullptr); }

    std::shared_ptr<vitrane::app::QVXEndpointAdapter> makeAdapter(
        vitrane::app::DeviceFacts facts = testDeviceFacts()) const
    {
        return std::make_shared<vitrane::app::QVXEndpointAdapter>(
            vitrane::app::QVXEndpointAdapter::Collaborators{configuration_, session_, std::move(facts), "314159"});
    }

    std::filesystem::path packages() const { return temp_.path() / "packages"; }

    // Sends the endpoint and runs the main loop until its outcome arrives there.
    foundation::network::RequestResult send(const vitrane::core::Endpoint& endpoint)
    {
        std::optional<foundation::network::RequestResult> outcome;
        manager_->request(endpoint, platform::DispatchQueue::main(), false, nullptr,
            [&](foundation::network::RequestResult result) { outcome.emplace(std::move(result)); });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)));
        if (!outcome)
            return foundation::network::RequestResult::failure(
                foundation::network::TolvarNetworkError::responseFailed());
        return std::move(*outcome);
    }

    // The one request the server received last.
    testsupport::RecordedRequest lastRequest() const
    {
        const auto all = server_.requests();
        EXPECT_FALSE(all.empty());
        return all.empty() ? testsupport::RecordedRequest{} : all.back();
    }

    testsupport::TempFolder temp_{"app-server"};
    testsupport::ContentServer server_;
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::errors();
    std::shared_ptr<AnalyticsRecorder> analytics_ = std::make_shared<AnalyticsRecorder>();
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<vitrane::app::Configuration> configuration_;
    std::shared_ptr<vitrane::app::Session> session_;
    std::shared_ptr<vitrane::app::QVXEndpointAdapter> adapter_;
    std::shared_ptr<vitrane::core::NetworkRequestManager> manager_;

private:
    void writeShippedConfiguration() const
    {
        using Dictionary = vitrane::app::PropertyListValue::Dictionary;
        const Dictionary shipped{
            {"Environments", Dictionary{{"PROD", Dictionary{{"host", server_.host()}}}}},
        };
        const auto file = temp_.path() / "resources" / "Configuration.plist";
        std::filesystem::create_directories(file.parent_path());
        const auto text = vitrane::app::xmlPropertyList(shipped);
        ASSERT_TRUE(text);
        std::ofstream(file, std::ios::binary) << *text;
    }
};

} // namespace server_tests
