#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/analytics/AnalyticsManager.h"
#include "app/folders/AppFolder.h"
#include "app/logging/LogFolders.h"
#include "app/logging/QVALogManager.h"
#include "app/planogram/ProductManager.h"
#include "app/server/tests/ServerTestSupport.h"
#include "app/settings/SystemInformation.h"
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
            [] { return std::shared_ptr<vitrane::app::Lifecycle>(); }, "Version 12.11.0");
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

// A product set as the server sends it.
inline std::string productSetBody(const std::string& planogramID)
{
    return R"({"heroProduct":{"name":"Orvek Pro","locale":"de_CH","partNumber":"HERO1","imageUrl":"https://x/h.png"},)"
           R"("familyName":"Orvek","otherProducts":[{"name":"Case","locale":"de_CH","partNumber":"ACC1",)"
           R"("imageUrl":"https://x/a.png"}],"planogramID":")"
        + planogramID + R"(","packageID":"PKG-9","isLindrel":true,"apps":[]})";
}

} // namespace planogram_tests
