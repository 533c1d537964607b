#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/daemon/DaemonTransport.h"
#include "app/daemon/QVADemodManager.h"
#include "app/daemon/ZudStoreDemoManager.h"
#include "app/daemon/tests/DaemonTestSupport.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/ports/LifecyclePorts.h"
#include "app/registration/tests/RegistrationTestSupport.h"
#include "app/store/StoreHoursFile.h"
#include "app/updates/PushManager.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/PackageSettings.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "testsupport/DeviceManagementStandIn.h"
#include "testsupport/logging/LogRecorder.h"

namespace push_tests {

namespace fs = std::filesystem;
using vitrane::app::ContentAssetID;
using vitrane::app::PushManager;
using vitrane::app::StoreStatusMode;
using vitrane::ui::SystemEventType;
using Stand = testsupport::DeviceManagementStandIn;
using LogType = foundation::logging::SystemLog::Type;

// The system log's lines of the push manager's category while the fixture lives.
class UpdatesLog final : public foundation::logging::SystemLog {
public:
    bool isEnabled(const Handle&, Type) override { return true; }
    void write(const Handle& handle, Type type, std::string_view text) override
    {
        if (handle.category != PushManager::logCategory || handle.subsystem != PushManager::logSubsystem)
            return;
        const std::lock_guard lock(mutex_);
        lines_.emplace_back(type, std::string(text));
    }
    std::size_t count(Type type, const std::string& text) const
    {
        const std::lock_guard lock(mutex_);
        return std::ranges::count(lines_, std::pair(type, text));
    }
    std::size_t count(const std::string& text) const
    {
        const std::lock_guard lock(mutex_);
        return std::ranges::count_if(lines_, [&](const auto& line) { return line.second == text; });
    }
    std::size_t countStartingWith(Type type, const std::string& start) const
    {
        const std::lock_guard lock(mutex_);
        return std::ranges::count_if(
            lines_, [&](const auto& line) { return line.first == type && line.second.starts_with(start); });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Type, std::string>> lines_;
};

class ScopedUpdatesLog {
public:
    ScopedUpdatesLog()
        : previous_(foundation::logging::SystemLog::setCurrent(log_))
    {
    }
    ~ScopedUpdatesLog() { foundation::logging::SystemLog::setCurrent(previous_); }
    UpdatesLog* operator->() const { return log_.get(); }

private:
    std::shared_ptr<UpdatesLog> log_ = std::make_shared<UpdatesLog>();
    std::shared_ptr<foundation::logging::SystemLog> previous_;
};

// The video manager's deletions, counted (the port the push manager reaches it through).
class RecordingVideos final : public vitrane::app::LifecycleVideos {
public:
    void deleteZMMVideos() override { ++deletions; }
    void installVideos() override { }
    void removeExistingVideos() override { }
    int deletions = 0;
};

inline const std::string priceAnswer
    = R"([{"locale":"de_CH","products":[{"title":"Price","identifier":"P1","value":"CHF 999"}],)"
      R"("accessories":[]}])";
inline const std::string hoursAnswer = R"({"storeNumber":"R123","timezone":"Europe/Zurich","locales":["de_CH"],)"
                                       R"("days":[{"date":"2026-12-16","midnightTimeInUTCSeconds":1797375600,)"
                                       R"("startTime":36000,"endTime":75600}]})";

// The push manager over the test content server, the registration manager of the registration
// fixture, the store-demo daemon's stand-in on a private bus, a manual clock and a seeded random
// source. The store-status mode, the screensaver and the shown package are the test's values.
class PushFixture : public registration_tests::RegistrationFixture {
protected:
    void SetUp() override
    {
        RegistrationFixture::SetUp();
        daemon_ = Stand::storeDemoDaemon([this](const Stand::Message& message) {
            if (const auto key = message.text("QueryDeviceInfo"); !key.empty())
                return Stand::Reply::dictionary(
                    {{"QueryDeviceInfoResult", true}, {key, key != "PLNDemoDeviceFrozen" || frozen_.load()}});
            if (message.text("PricingMessage") == "PricingMessageRequestUpdate")
                return Stand::Reply::dictionary({{"PLNResult", std::string("YES")}});
            if (!message.text("RequestOperation").empty())
                return Stand::Reply::dictionary({{"Result", preserves_.load()}});
            return Stand::Reply::dictionary({});
        });
        ASSERT_TRUE(daemon_->start(bus_.address()));
        using vitrane::app::DaemonService;
        using vitrane::app::DaemonTransport;
        previousDaemon_ = vitrane::app::ZudStoreDemoManager::setShared(vitrane::app::ZudStoreDemoManager::make(
            {DaemonTransport::bus(DaemonService::storeDemoDaemon(), bus_.address()),
                DaemonTransport::bus(DaemonService::quib(), bus_.address()), temp_.path() / "documents"}));

        lifecycle_->mode().contentShown();
        fs::create_directories(packages());
        push_ = makePushManager();
    }
    void TearDown() override
    {
        push_.reset();
        testsupport::drainMainLoop();
        vitrane::app::ZudStoreDemoManager::setShared(previousDaemon_);
        RegistrationFixture::TearDown();
    }

    std::shared_ptr<PushManager> makePushManager() { return std::make_shared<PushManager>(collaborators()); }

    // What the manager reaches: the fixture's parts, and a flush of the analytics log that
    // answers on the main queue 30 s later, as the log manager's does.
    PushManager::Collaborators collaborators()
    {
        PushManager::Collaborators collaborators;
        collaborators.lifecycle = lifecycle_;
        collaborators.session = session_;
        collaborators.configuration = configuration_;
        collaborators.networkManager = manager_;
        collaborators.registrationManager = registration_;
        collaborators.demod = std::make_shared<vitrane::app::QVADemodManager>();
        collaborators.videoManager = videos_;
        collaborators.storeStatusMode = [this] { return mode_; };
        collaborators.saveStoreHours = [this](const vitrane::core::Store::StoreHours& hours) {
            // The store-status manager's part: the file, then what it was told.
            ASSERT_FALSE(vitrane::app::StoreHoursFile::write(vitrane::app::StoreHoursFile::path(packages()), hours));
            tokenWhenHoursSaved_ = session_->localContentStatusMap()->map().contains(ContentAssetID::storeHours);
            sessionHoursWhenSaved_ = session_->selectedStoreHours;
        };
        collaborators.isScreenSaverShowing = [this] { return screenSaver_; };
        collaborators.currentPackage = [this] { return package_; };
        collaborators.packagesFolder = [this] { return packagesFolder_.value_or(packages()); };
        collaborators.randomBelow = [this](std::uint64_t bound) {
            return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random_);
        };
        collaborators.flushAnalyticsLogs = [this](std::function<void()> completion) {
            ++flushes_;
            platform::DispatchQueue::main().asyncAfter(30, std::move(completion));
        };
        return collaborators;
    }

    // A package the pricing request can be built for, written into the packages folder.
    std::shared_ptr<vitrane::core::Package> makePackage()
    {
        auto package = vitrane::core::Package::make();
        package->manifest.identifier = foundation::UUID::random();
        package->settings()->setQuelmProject(
            std::make_shared<vitrane::core::QuelmProject>(vitrane::core::DSGroup{1, "G"}, 7, "Spring", "",
                std::vector<std::string>{}, vitrane::core::ProjectContentSource::quelm));
        auto store = registration_tests::testStore();
        store.country.countryName = "Switzerland";
        store.country.countryCode2L = "CH";
        store.country.countryCode3L = "CHE";
        store.supportedLocales = {"de_CH"};
        package->setStore(store);
        archivetests::writePackage(*package, packages() / "Demo.qvpkg");
        return package;
    }

    // Sets the configuration the server would have sent. A server's configuration replaces the
    // shipped one whole, so it names the environments too: without them no request has a host.
    void configure(vitrane::app::PropertyListValue::Dictionary values)
    {
        using Dictionary = vitrane::app::PropertyListValue::Dictionary;
        values.emplace("Environments", Dictionary{{"PROD", Dictionary{{"host", server_.host()}}}});
        // The completion runs on the configuration's queue.
        std::atomic<bool> answered{false};
        configuration_->saveServerConfiguration(values, "7", [&](bool) { answered.store(true); });
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return answered.load(); }));
    }

    // Moves the manual clock and runs what became due.
    void advance(std::chrono::seconds seconds)
    {
        clock_.advance(seconds);
        testsupport::drainMainLoop();
    }

    bool waitUntil(const std::function<bool()>& condition)
    {
        return testsupport::runMainLoopUntil(condition, std::chrono::seconds(30));
    }

    // The device's notify UUID of a kind.
    std::optional<std::string> deviceToken(ContentAssetID asset) const
    {
        const auto map = session_->localContentStatusMap()->map();
        const auto found = map.find(asset);
        return found == map.end() ? std::nullopt : std::optional(found->second);
    }

    std::size_t events(SystemEventType type, const std::string& text) const { return all_->count(type, text); }

    // Every device-status body the server received.
    std::vector<std::string> postedStatuses() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server_.requests("/api/v1/device/status")) {
            if (request.method == "POST")
                bodies.push_back(request.body);
        }
        return bodies;
    }

    platform::ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::seconds(1'797'415'800))};
    platform::ScopedClock scopedClock_{clock_};
    daemon_tests::OwnBus bus_;
    ScopedUpdatesLog log_;
    std::shared_ptr<testsupport::SystemEventRecorder> all_ = testsupport::SystemEventRecorder::install();
    std::unique_ptr<Stand> daemon_;
    std::atomic<bool> preserves_ = true;
    // The lock state the daemon's stand-in answers.
    std::atomic<bool> frozen_ = true;
    int flushes_ = 0;
    std::shared_ptr<vitrane::app::ZudStoreDemoManager> previousDaemon_;
    std::shared_ptr<vitrane::app::Lifecycle> lifecycle_ = vitrane::app::Lifecycle::make({});
    std::shared_ptr<RecordingVideos> videos_ = std::make_shared<RecordingVideos>();
    StoreStatusMode mode_ = StoreStatusMode::normal;
    bool screenSaver_ = false;
    std::shared_ptr<vitrane::core::Package> package_;
    std::optional<bool> tokenWhenHoursSaved_;
    std::optional<vitrane::core::Store::StoreHours> sessionHoursWhenSaved_;
    std::mt19937_64 random_{20261216};
    // The push manager's packages folder when not the fixture's.
    std::optional<fs::path> packagesFolder_;
    std::shared_ptr<PushManager> push_;
};

} // namespace push_tests
