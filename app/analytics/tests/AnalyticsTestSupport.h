#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include "app/analytics/AnalyticsManager.h"
#include "app/folders/AppFolder.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/logging/LogFolders.h"
#include "app/logging/QVALogManager.h"
#include "app/ports/LifecyclePorts.h"
#include "app/program/ApplicationAssembly.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "app/session/UserEventsSession.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/LogManager.h"
#include "foundation/logging/MutexPolicy.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "viewengine/analytics/ScovelUserEvent.h"

namespace analytics_tests {

// The display layer as the records see it: it names the page asked for and does the rest at once.
struct NamedPageContent final : vitrane::app::LifecycleContentController {
    std::optional<std::string> pageName;
    void refreshViews(std::function<void()> completion) override { completion(); }
    void flipContent(std::function<void()> completion) override { completion(); }
    std::optional<std::string> currentPageName() override { return pageName; }
};

// Records what the lifecycle asks of the log timers.
struct RecordingLogTimers final : vitrane::app::LifecycleLogTimers {
    std::vector<std::string> calls;
    void startAnalyticsUploadTimer() override { calls.push_back("analytics"); }
    void startHealthCheckTimer() override { calls.push_back("health"); }
    void startSystemEventUploadTimer() override { calls.push_back("systemEvent"); }
    void installSystemEventLogger() override { calls.push_back("install"); }
};

// Sets the process's time zone while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* identifier)
        : previous_(icu::TimeZone::createDefault())
    {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(identifier));
    }
    ~ScopedTimeZone() { icu::TimeZone::adoptDefault(previous_.release()); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::unique_ptr<icu::TimeZone> previous_;
};

// A launched lifecycle (no configuration, so no managers sending requests) over suites in a
// temporary folder, the log folders there too, a manual clock at 1700000000.123 s, the time zone
// America/Chicago, and the system information and log manager of the test.
class RecordFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t startMilliseconds = 1'700'000'000'123;

    void SetUp() override
    {
        vitrane::app::setLogFolderLookup(
            [root = documents()](vitrane::app::AppFolder folder) { return root / vitrane::app::subPath(folder); });
        vitrane::app::Lifecycle::Collaborators collaborators;
        collaborators.userDefaults = standard_;
        collaborators.packagesFolder = [this] { return temp_.path() / "packages"; };
        collaborators.legacySecretStore = platform::SecretStore::makeFileStore(temp_.path() / "legacy-secrets");
        collaborators.credentialStore = platform::SecretStore::makeFileStore(temp_.path() / "credentials");
        collaborators.installedPackageURL = [] { return std::optional<std::filesystem::path>(); };
        collaborators.legacyInstalledPackageURL = [] { return std::optional<std::filesystem::path>(); };
        collaborators.copyLegacyItemsToNewLocation = [] { return true; };
        collaborators.contentController = content_;
        collaborators.logTimers = logTimers_;
        collaborators.exit = [](int) {};
        lifecycle_ = vitrane::app::ApplicationAssembly::launchLifecycle(std::move(collaborators));
        ASSERT_TRUE(lifecycle_ && lifecycle_->session());
        std::weak_ptr<vitrane::app::Lifecycle> weak = lifecycle_;
        systemInformation_ = std::make_shared<vitrane::app::SystemInformation>(
            [weak] { return weak.lock(); }, "Version 12.11.0 (Build 6.1.0-18-amd64)");
    }
    void TearDown() override
    {
        lifecycle_->cancelAllSequences();
        lifecycle_.reset();
        testsupport::drainMainLoop();
        foundation::logging::MutexPolicy::loggingQueue().sync([] {});
        vitrane::app::setLogFolderLookup(nullptr);
    }

    // The application's log manager over the test's loggers (no view-engine sink).
    std::shared_ptr<vitrane::app::QVALogManager> makeLogManager()
    {
        vitrane::app::QVALogManager::Settings settings;
        settings.logManager = logs_;
        settings.userDefaults = standard_;
        settings.installsViewEngineSink = false;
        settings.random = [] { return 0.5; };
        return vitrane::app::QVALogManager::make(std::move(settings));
    }

    std::filesystem::path documents() const { return temp_.path() / "Documents" / "PLNPersistentData"; }
    std::filesystem::path folder(vitrane::app::AppFolder kind) const
    {
        return documents() / vitrane::app::subPath(kind);
    }

    // The lines of a log's files in its folder, once everything logged is written.
    std::vector<std::string> logLines(vitrane::app::AppFolder kind, const std::string& base) const
    {
        foundation::logging::MutexPolicy::loggingQueue().sync([] {});
        std::vector<std::string> lines;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder(kind), error)) {
            if (!entry.path().filename().string().starts_with(base + "~"))
                continue;
            std::ifstream input(entry.path(), std::ios::binary);
            for (std::string line; std::getline(input, line);)
                if (!line.empty())
                    lines.push_back(line);
        }
        return lines;
    }

    // A line as the strict reader reads it.
    static vitrane::ui::ScovelUserEvent decoded(const std::string& line)
    {
        auto record = foundation::coding::decode<vitrane::ui::ScovelUserEvent>(line);
        EXPECT_TRUE(record.isSuccess()) << line;
        return record.isSuccess() ? record.value() : vitrane::ui::ScovelUserEvent();
    }

    vitrane::app::Session& session() const { return *lifecycle_->session(); }

    testsupport::TempFolder temp_{"app-analytics"};
    platform::ManualClock clock_{platform::Clock::WallTime(std::chrono::milliseconds(startMilliseconds))};
    platform::ScopedClock scopedClock_{clock_};
    ScopedTimeZone timeZone_{"America/Chicago"};
    std::shared_ptr<platform::UserDefaults> standard_
        = std::make_shared<platform::UserDefaults>("standard", temp_.path() / "defaults");
    std::shared_ptr<foundation::logging::LogManager> logs_ = foundation::logging::LogManager::make();
    std::shared_ptr<NamedPageContent> content_ = std::make_shared<NamedPageContent>();
    std::shared_ptr<RecordingLogTimers> logTimers_ = std::make_shared<RecordingLogTimers>();
    std::shared_ptr<vitrane::app::Lifecycle> lifecycle_;
    std::shared_ptr<vitrane::app::SystemInformation> systemInformation_;
};

} // namespace analytics_tests
