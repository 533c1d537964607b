#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/package/PackageReferenceData.h"
#include "content/package/PackageSettings.h"
#include "content/timers/TimerSettings.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"

namespace packagesettingstests {

using namespace vitrane::core;

// Reference data the test fills: US families by name with their sub-classes, and projects.
class FilledReferenceData final : public PackageReferenceData {
public:
    std::map<std::string, std::vector<DeviceType>> usFamilies;
    std::vector<Project> projects;

    std::vector<DeviceType> subFamiliesOfUSFamily(const std::string& familyName) const override
    {
        const auto found = usFamilies.find(familyName);
        return found == usFamilies.end() ? std::vector<DeviceType>{} : found->second;
    }
    std::vector<Project> quelmProjects() const override { return projects; }
    Project quelmProject(std::int64_t id) const override
    {
        for (const auto& project : projects) {
            if (project->id() == id)
                return project;
        }
        return nullptr;
    }
};

inline std::shared_ptr<QuelmProject> project(std::int64_t id, std::string name, std::vector<std::string> products)
{
    return std::make_shared<QuelmProject>(
        DSGroup{1, "Group"}, id, std::move(name), "About " + std::to_string(id), std::move(products), std::nullopt);
}

// A clock of the test's own, reference data the test fills, and a count of "TimerSettings.Ready".
class PackageSettingsTest : public testing::Test {
protected:
    PackageSettingsTest() { PackageReferenceData::setCurrent(referenceData_); }
    ~PackageSettingsTest() override { PackageReferenceData::setCurrent(nullptr); }

    platform::ManualClock clock_;
    platform::ScopedClock installedClock_{clock_};
    std::shared_ptr<FilledReferenceData> referenceData_ = std::make_shared<FilledReferenceData>();
    int ready_ = 0;
    platform::AnyCancellable readyWatch_
        = platform::NotificationCenter::defaultCenter().observe(std::string(timerSettingsReadyNotification), {},
            std::nullopt, [this](const platform::Notification&) { ++ready_; });
};

} // namespace packagesettingstests
