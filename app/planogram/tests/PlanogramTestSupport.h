#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/analytics/AnalyticsManager.h"
#include "app/folders/AppFolder.h"
#include "app/logging/LogFolders.h"
#include "app/logging/QVALogManager.h"
#include "app/planogram/ProductManager.h"
#include "app/planogram/SKRBluetoothCommunicator.h"
#include "app/planogram/SKRMultipeerSession.h"
#include "app/server/tests/ServerTestSupport.h"
#include "app/session/SystemInformation.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "viewengine/analytics/ScovelUserEvent.h"

namespace planogram_tests {

inline constexpr const char* syncPath = "/api/v1/planogram/sync";

// The server side of the tests (test content server, session over temporary defaults, request
// manager, recording system-event sink) with the application's analytics writer logging into a
// temporary log folder.
class PlanogramFixture : public server_tests::ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        vitrane::app::setLogFolderLookup(
            [root = logRoot()](vitrane::app::AppFolder folder) { return root / vitrane::app::subPath(folder); });
        vitrane::app::QVALogManager::Settings logSettings;
        logSettings.logManager = foundation::logging::LogManager::make();
        logSettings.userDefaults = standard_;
        logSettings.installsViewEngineSink = false;
        logSettings.installsTamselKitSink = false;
        logSettings.random = [] { return 0.5; };
        logManager_ = vitrane::app::QVALogManager::make(std::move(logSettings));
        systemInformation_ = std::make_shared<vitrane::app::SystemInformation>(
            [] { return std::shared_ptr<vitrane::app::LifecycleContext>(); }, "Version 12.11.0");
        analyticsWriter_ = vitrane::app::AnalyticsManager::make({systemInformation_, logManager_});
        vitrane::app::AnalyticsEvents::setShared(analyticsWriter_);
    }
    void TearDown() override
    {
        vitrane::app::AnalyticsEvents::setShared(nullptr);
        foundation::logging::MutexPolicy::loggingQueue().sync([] {});
        analyticsWriter_.reset();
        logManager_.reset();
        vitrane::app::setLogFolderLookup(nullptr);
        ServerFixture::TearDown();
    }

    vitrane::app::ProductManager::Collaborators productRequests() const { return {standard_, manager_}; }

    std::filesystem::path logRoot() const { return temp_.path() / "PLNPersistentData"; }

    // The analytics records written so far.
    std::vector<vitrane::ui::ScovelUserEvent> analyticsRecords() const
    {
        testsupport::drainMainLoop();
        foundation::logging::MutexPolicy::loggingQueue().sync([] {});
        std::vector<vitrane::ui::ScovelUserEvent> records;
        const auto folder = logRoot() / vitrane::app::subPath(vitrane::app::AppFolder::logsAnalytics);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::ifstream input(entry.path(), std::ios::binary);
            for (std::string line; std::getline(input, line);) {
                if (line.empty())
                    continue;
                auto record = foundation::coding::decode<vitrane::ui::ScovelUserEvent>(line);
                EXPECT_TRUE(record.isSuccess()) << line;
                if (record.isSuccess())
                    records.push_back(record.value());
            }
        }
        return records;
    }

    std::shared_ptr<vitrane::app::QVALogManager> logManager_;
    std::shared_ptr<vitrane::app::SystemInformation> systemInformation_;
    std::shared_ptr<vitrane::app::AnalyticsManager> analyticsWriter_;
};

// A central over which a tablet held close beams `beamed`; it records the scans.
class BeamingCentral final : public platform::bluetooth::Central {
public:
    using Delegate = platform::bluetooth::CentralDelegate;
    BeamingCentral(std::weak_ptr<Delegate> delegate, platform::DispatchQueue queue)
        : delegate_(std::move(delegate))
        , queue_(std::move(queue))
    {
    }

    std::string beamed;

    // The tablet comes close: it is found with a strong signal, and the beam follows.
    void tabletNearby()
    {
        emit([](Delegate& d) { d.centralDidDiscoverPeripheral("tablet", -20); });
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t count(const std::string& call) const
    {
        const auto all = calls();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), call));
    }

    platform::bluetooth::ManagerState state() const override { return platform::bluetooth::ManagerState::poweredOn; }
    void scanForPeripherals(bool) override { record("scan"); }
    void stopScan() override { record("stopScan"); }
    platform::bluetooth::PeripheralState peripheralState(const std::string&) const override
    {
        return platform::bluetooth::PeripheralState::disconnected;
    }
    void connect(const std::string& p) override
    {
        emit([p](Delegate& d) { d.centralDidConnectPeripheral(p); });
    }
    void cancelConnection(const std::string& p) override
    {
        emit([p](Delegate& d) { d.centralDidDisconnectPeripheral(p); });
    }
    void discoverServices(const std::string& p, const std::vector<std::string>&) override
    {
        emit([p](Delegate& d) {
            d.peripheralDidDiscoverServices(p, {vitrane::app::SKRBluetoothCommunicator::serviceUUID}, false);
        });
    }
    void discoverCharacteristics(const std::string& p, const std::string& s, const std::vector<std::string>&) override
    {
        emit([p, s](Delegate& d) {
            d.peripheralDidDiscoverCharacteristics(
                p, s, {vitrane::app::SKRBluetoothCommunicator::dataCharacteristicUUID}, false);
        });
    }
    void readValue(const std::string& p, const std::string&, const std::string& c) override
    {
        emit([p, c, value = beamed](Delegate& d) { d.peripheralDidUpdateValue(p, c, value); });
    }

private:
    void emit(std::function<void(Delegate&)> event)
    {
        queue_.async([delegate = delegate_, event = std::move(event)] {
            if (auto strong = delegate.lock())
                event(*strong);
        });
    }
    void record(std::string call)
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::weak_ptr<Delegate> delegate_;
    platform::DispatchQueue queue_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// A peer transport that records what the session asks; the test plays the tablet.
class RecordingPeerService final : public platform::peers::PeerService {
public:
    explicit RecordingPeerService(std::weak_ptr<platform::peers::PeerServiceDelegate> delegate)
        : delegate(std::move(delegate))
    {
    }
    std::weak_ptr<platform::peers::PeerServiceDelegate> delegate;
    std::vector<std::string> calls;

    void startAdvertising() override { calls.push_back("advertise"); }
    void stopAdvertising() override { calls.push_back("stopAdvertising"); }
    void startBrowsing() override { calls.push_back("browse"); }
    void stopBrowsing() override { calls.push_back("stopBrowsing"); }
    void invite(const platform::peers::PeerId&, const std::string&, double) override { }
    std::optional<platform::peers::PeerError> send(const std::string&, const platform::peers::PeerId&) override
    {
        return std::nullopt;
    }
    std::optional<platform::peers::PeerError> sendResource(
        const std::string&, const std::string&, const platform::peers::PeerId&) override
    {
        return std::nullopt;
    }
    void disconnect() override { calls.push_back("disconnect"); }

    // The tablet's invitation with its context, answered through the session: accepted or not.
    bool invitation(const std::string& context)
    {
        std::optional<bool> answer;
        if (auto strong = delegate.lock())
            strong->peerServiceReceivedInvitation({7, "tablet"}, context, [&](bool accept) { answer = accept; });
        EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    }
};

// A product set as the server sends it.
inline std::string productSetBody(const std::string& planogramID)
{
    return R"({"heroProduct":{"name":"Orvek Pro","locale":"de_CH","partNumber":"HERO1","imageUrl":"https://x/h.png"},)"
           R"("familyName":"Orvek","otherProducts":[{"name":"Case","locale":"de_CH","partNumber":"ACC1",)"
           R"("imageUrl":"https://x/a.png"}],"planogramID":")"
        + planogramID + R"(","packageID":"PKG-9","isLindrel":true,"apps":[]})";
}

} // namespace planogram_tests
