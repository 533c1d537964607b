#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/daemon/DemodInterface.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/AlertPresenter.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/lifecycle/PermissionProvider.h"
#include "app/lifecycle/tests/QuietCollaborators.h"
#include "app/location/RootCertificateManager.h"
#include "app/program/ApplicationAssembly.h"
#include "app/server/DeviceFacts.h"
#include "app/server/QVXEndpointAdapter.h"
#include "content/backend/NetworkRequestManager.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/contentserver/ContentServer.h"
#include "testsupport/location/ScriptedLocationProvider.h"
#include "testsupport/logging/LogRecorder.h"
#include "testsupport/signon/ScriptedSignOnClient.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace startup_tests {

// Keeps the alerts instead of showing them.
class RecordingAlerts final : public vitrane::app::AlertPresenter {
public:
    std::vector<vitrane::app::StartupAlert> alerts;

protected:
    void show(const vitrane::app::StartupAlert& alert) override { alerts.push_back(alert); }
};

// The store-demo daemon cannot run here: its answers are the test's, its wake-ups counted.
class StandInDemod final : public vitrane::app::DemodInterface {
public:
    bool managed = false;
    bool frozen = false;
    int wakes = 0;

    void wakeDemod() override { ++wakes; }
    void sendUpdateRequest(UpdateHandler) override { }
    void sendUpdateCompleteRequest(UpdateHandler) override { }
    void startSendingHeartbeat() override { }
    void validateHeartbeat() override { }
    foundation::Result<std::string, vitrane::app::ZudStoreDemoManagerError> getAppDataFolderPath() override
    {
        return foundation::Result<std::string, vitrane::app::ZudStoreDemoManagerError>::success("/tmp");
    }
    foundation::Result<vitrane::app::ZudStoreDemoManager::Done, vitrane::app::ZudStoreDemoManagerError>
    preserveAppDataToPersistentStorage() override
    {
        return foundation::Result<vitrane::app::ZudStoreDemoManager::Done,
            vitrane::app::ZudStoreDemoManagerError>::success({});
    }
    bool isFrozen() override { return frozen; }
    bool isManaged() override { return managed; }
};

// A platform whose Bluetooth answer the test gives (the program's always allows it).
class FixedPermissions final : public vitrane::app::PermissionProvider {
public:
    int bluetooth = bluetoothAllowedAlways;
    int bluetoothAuthorization() const override { return bluetooth; }
};

inline vitrane::app::SignOnResponse signedOn()
{
    return {.userName = "staff", .serviceTicket = "ticket-1", .authType = 1};
}

inline vitrane::app::SignOnResponse signOnError()
{
    return {.error = vitrane::app::SignOnError{std::string(vitrane::app::signOnErrorDomain), -2, "sign-on refused"}};
}

// A builder's package named by its identifier: delivery in builder preview ends by handing it to
// the package loader (a stand-in that only reports the load as started, unless one is given).
inline constexpr const char* previewPackageURL = "file:///previews/8E1D2C3B-4A5F-4E6D-9C8B-7A6F5E4D3C2B.qvpkg";

inline const std::string authorizedBody
    = R"({"qvxToken":"tok","flags":[],"deviceDetail":{"deviceID":7,"deviceSharedSecretKey":"s3cret"}})";

// A launch of the application over the test content server (production and "QA" name it), a
// scripted sign-on service and location service, defaults, secrets and the group container in a
// temporary folder. Without profiles the environment is production; with them it is "QA".
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeShippedConfiguration();
        server_.script("POST", "/api/v1/authenticate", testsupport::ScriptedAnswer{.body = authorizedBody});
        signOn_->script({signedOn()});
        location_->setServicesEnabled(false);
    }
    void TearDown() override
    {
        if (lifecycle_)
            lifecycle_->cancelAllSequences();
        lifecycle_.reset();
        testsupport::drainMainLoop();
    }

    void useEnvironmentQA()
    {
        profiles_ = {vitrane::core::ConfigurationProfile::profile_QA};
        standard_->set(std::string(vitrane::app::selectedEnvironmentKey), std::string("QA"));
    }

    vitrane::app::Lifecycle::Collaborators collaborators()
    {
        using namespace vitrane::app;
        auto collaborators = vitrane::app::quietCollaborators(standard_, group_, temp_.path());
        // Values, not the fixture: an answer of a request still under way may arrive after it.
        collaborators.packagesFolder = [folder = packages()] { return folder; };
        collaborators.credentialStore = credentials_;
        collaborators.installedPackageURL = [this] { return installed_; };
        collaborators.locationProvider = location_;
        collaborators.signOnClient = signOn_;
        collaborators.makeConfiguration = [this](std::function<void(EnvironmentType)> setEnvironment) {
            Configuration::Settings settings;
            settings.packagesFolder = packages();
            // Made at launch, while the fixture is there.
            settings.resourcesFolder = temp_.path() / "resources";
            settings.defaults = standard_;
            settings.profileCheck = [profiles = profiles_] { return profiles; };
            settings.setEnvironment = std::move(setEnvironment);
            return std::make_shared<Configuration>(std::move(settings));
        };
        collaborators.makeNetworkManager = [this](std::shared_ptr<QVXEndpointAdapter> adapter) {
            auto session = server_.sessionConfiguration();
            session.timeoutIntervalForRequest = 20;
            return vitrane::core::NetworkRequestManager::make(std::move(adapter), session, std::nullopt);
        };
        collaborators.deviceFacts = std::make_shared<const DeviceFacts>(DeviceFacts{
            .serialNumber = []() -> std::optional<std::string> { return "C02SERIAL"; },
            .productType = []() -> std::optional<std::string> { return "Abc12_3"; },
            .productName = []() -> std::optional<std::string> { return "Orvek Mini"; },
            .primaryIPV4Address = []() -> std::optional<std::string> { return "10.0.0.7"; },
            .systemVersion = [] { return std::string("12.11.0"); },
        });
        collaborators.permissionProvider = permissions_;
        collaborators.demodManager = demod_;
        // No roots among these resources: both count as missing.
        collaborators.certificateManager = std::make_shared<RootCertificateManager>(temp_.path() / "no-certificates");
        collaborators.alertPresenter = alerts_;
        collaborators.groupContainer = group();
        return collaborators;
    }

    std::shared_ptr<vitrane::app::Lifecycle> launch() { return launch(collaborators()); }
    std::shared_ptr<vitrane::app::Lifecycle> launch(vitrane::app::Lifecycle::Collaborators given)
    {
        lifecycle_ = vitrane::app::ApplicationAssembly::launchLifecycle(std::move(given));
        return lifecycle_;
    }

    bool running(vitrane::app::Lifecycle::Sequence sequence) const
    {
        return lifecycle_->sequencer(sequence).isRunning();
    }
    // Ends the run of an earlier case: its lifecycle, its events and its log lines.
    void startAfresh()
    {
        TearDown();
        events_.reset();
        events_ = testsupport::SystemEventRecorder::install();
        mark_ = log_.messages().size();
        // The server's copy of the configuration, stored by the earlier run, names no server.
        std::filesystem::remove(packages() / "Configuration.plist");
    }
    // Whether a message starting so was logged since startAfresh().
    bool logged(const std::string& start) const
    {
        const auto messages = log_.messages();
        for (std::size_t index = mark_; index < messages.size(); ++index) {
            if (messages[index].starts_with(start))
                return true;
        }
        return false;
    }
    bool waitForLog(const std::string& start, std::chrono::milliseconds deadline = std::chrono::seconds(20))
    {
        return testsupport::runMainLoopUntil([&] { return logged(start); }, deadline);
    }
    std::size_t logCount(const std::string& text) const
    {
        const auto messages = log_.messages();
        std::size_t count = 0;
        for (std::size_t index = mark_; index < messages.size(); ++index)
            count += messages[index] == text ? 1 : 0;
        return count;
    }
    // The warnings and errors logged since startAfresh(), a line each, for a failure's message.
    std::string loggedProblems() const
    {
        const auto entries = log_.entries();
        std::string text;
        for (std::size_t index = mark_; index < entries.size(); ++index) {
            if (entries[index].first >= foundation::logging::Level::warning)
                text += entries[index].second + "\n";
        }
        return text;
    }
    // Runs the main loop for a while, whatever happens.
    static void runFor(std::chrono::milliseconds duration)
    {
        testsupport::runMainLoopUntil([] { return false; }, duration);
    }

    std::filesystem::path packages() const { return temp_.path() / "packages"; }
    std::filesystem::path group() const { return temp_.path() / "group"; }

    testsupport::TempFolder temp_{"app-lifecycle-startup"};
    testsupport::ContentServer server_;
    testsupport::LogRecorder log_;
    std::shared_ptr<testsupport::SystemEventRecorder> events_ = testsupport::SystemEventRecorder::install();
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<platform::UserDefaults> group_ = std::make_shared<platform::UserDefaults>(
        std::string(vitrane::app::applicationGroupIdentifier), temp_.path() / "defaults");
    std::shared_ptr<platform::SecretStore> credentials_
        = platform::SecretStore::makeFileStore(temp_.path() / "credentials");
    std::shared_ptr<testsupport::ScriptedSignOnClient> signOn_ = std::make_shared<testsupport::ScriptedSignOnClient>();
    std::shared_ptr<testsupport::ScriptedLocationProvider> location_
        = std::make_shared<testsupport::ScriptedLocationProvider>();
    std::shared_ptr<StandInDemod> demod_ = std::make_shared<StandInDemod>();
    std::shared_ptr<FixedPermissions> permissions_ = std::make_shared<FixedPermissions>();
    std::shared_ptr<RecordingAlerts> alerts_ = std::make_shared<RecordingAlerts>();
    vitrane::app::Configuration::Profiles profiles_;
    std::optional<std::filesystem::path> installed_;
    std::shared_ptr<vitrane::app::Lifecycle> lifecycle_;
    std::size_t mark_ = 0;

private:
    void writeShippedConfiguration() const
    {
        using Dictionary = vitrane::app::PropertyListValue::Dictionary;
        const Dictionary shipped{
            {"Environments",
                Dictionary{
                    {"PROD", Dictionary{{"host", server_.host()}}}, {"QA", Dictionary{{"host", server_.host()}}}}},
        };
        const auto file = temp_.path() / "resources" / "Configuration.plist";
        std::filesystem::create_directories(file.parent_path());
        const auto text = vitrane::app::xmlPropertyList(shipped);
        ASSERT_TRUE(text);
        std::ofstream(file, std::ios::binary) << *text;
    }
};

} // namespace startup_tests
