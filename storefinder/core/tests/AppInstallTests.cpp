#include <gtest/gtest.h>

#include <chrono>

#include "platform/defaults/UserDefaults.h"
#include "platform/identity/AppIdentity.h"
#include "platform/time/Clock.h"
#include "storefinder/core/AppInstallInformationManager.h"
#include "storefinder/core/VendrelLogLevel.h"
#include "testsupport/TempFolder.h"

using vendrel::AppInstallInformationManager;
using vendrel::Bundle;
using AppInstall = AppInstallInformationManager::AppInstall;
using namespace std::chrono_literals;

namespace {

Bundle bundleAt(const std::string& version, const std::string& build)
{
    return Bundle::withInfoDictionary(
        Bundle::InfoDictionary{{"CFBundleShortVersionString", version}, {"CFBundleVersion", build}});
}

platform::DefaultsValue::Data bytes(std::string_view text)
{
    return platform::DefaultsValue::Data(text.begin(), text.end());
}

class AppInstallTest : public ::testing::Test {
protected:
    AppInstallInformationManager manager(Bundle bundle) { return AppInstallInformationManager(defaults, bundle); }
    std::optional<platform::DefaultsValue::Data> record() const
    {
        return defaults->dataForKey("AppInstallManager-previouslyInstalledBuild");
    }

    testsupport::TempFolder folder{"vendrel-install"};
    std::shared_ptr<platform::UserDefaults> defaults
        = std::make_shared<platform::UserDefaults>("install", folder.path());
    // A time with microseconds, as a real launch has.
    platform::ManualClock clock{platform::Clock::WallTime(std::chrono::seconds(1'765'000'000) + 123'456us)};
    platform::ScopedClock scopedClock{clock};
};

} // namespace

TEST_F(AppInstallTest, NewInstallThenExistingBuildKeepsTheDate)
{
    auto first = manager(bundleAt("2.0", "7"));
    EXPECT_EQ(first.checkAppInstall(), AppInstall::newInstall);
    auto stored = record();
    ASSERT_TRUE(stored);
    const auto installedAt = clock.now();

    clock.advance(3600s);
    EXPECT_EQ(manager(bundleAt("2.0", "7")).checkAppInstall(), AppInstall::existingBuild);
    EXPECT_EQ(record(), stored) << "an existing build writes nothing";
    auto details = first.previouslyInstalledDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->version, "2.0");
    EXPECT_EQ(details->build, "7");
    // The date reads back equal to the microsecond.
    EXPECT_EQ(std::chrono::round<std::chrono::microseconds>(details->date), installedAt);
}

TEST_F(AppInstallTest, VersionAndBuildChanges)
{
    struct Row {
        const char* version;
        const char* build;
        AppInstall expected;
    };
    for (const Row& row : {
             Row{"2.1", "7", AppInstall::updatedVersion},
             Row{"2.0", "8", AppInstall::updatedBuild},
             Row{"2.1", "8", AppInstall::updatedVersion}, // the version is compared first
             Row{"2.0", "7", AppInstall::existingBuild},
         }) {
        SCOPED_TRACE(std::string(row.version) + " " + row.build);
        defaults->removeObject("AppInstallManager-previouslyInstalledBuild");
        ASSERT_EQ(manager(bundleAt("2.0", "7")).checkAppInstall(), AppInstall::newInstall);
        clock.advance(60s);
        auto now = clock.now();
        auto updated = manager(bundleAt(row.version, row.build));
        EXPECT_EQ(updated.checkAppInstall(), row.expected);
        auto details = updated.previouslyInstalledDetails();
        ASSERT_TRUE(details);
        EXPECT_EQ(details->version, row.version);
        EXPECT_EQ(details->build, row.build);
        if (row.expected != AppInstall::existingBuild) {
            EXPECT_EQ(std::chrono::round<std::chrono::microseconds>(details->date), now) << "the update's own time";
        }
    }
}

TEST_F(AppInstallTest, UnreadableRecordIsAnExistingBuildAndLeftInPlace)
{
    for (std::string_view text : {
             std::string_view("not JSON"),
             std::string_view(R"({"version":"2.0","build":"7"})"), // no date
             std::string_view(R"({"version":"2.0","build":"7","date":"yesterday"})"),
             std::string_view(R"({"version":2,"build":"7","date":1})"),
         }) {
        SCOPED_TRACE(text);
        defaults->set("AppInstallManager-previouslyInstalledBuild", bytes(text));
        auto install = manager(bundleAt("3.0", "1"));
        EXPECT_EQ(install.checkAppInstall(), AppInstall::existingBuild);
        EXPECT_FALSE(install.previouslyInstalledDetails());
        EXPECT_EQ(record(), bytes(text)) << "nothing written";
    }
    // Other keys and any order are read.
    defaults->set(
        "AppInstallManager-previouslyInstalledBuild", bytes(R"({"date":1.5,"extra":[1],"build":"1","version":"3.0"})"));
    EXPECT_EQ(manager(bundleAt("3.0", "1")).checkAppInstall(), AppInstall::existingBuild);
    auto details = manager(bundleAt("3.0", "1")).previouslyInstalledDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->date, platform::Clock::WallTime(std::chrono::seconds(978'307'200) + 1500ms));
}

TEST_F(AppInstallTest, BundleWithoutKeysGivesEmptyTexts)
{
    for (auto bundle : {Bundle::withInfoDictionary(std::nullopt),
             Bundle::withInfoDictionary(Bundle::InfoDictionary{{"CFBundleVersion", 12}})}) {
        defaults->removeObject("AppInstallManager-previouslyInstalledBuild");
        auto install = manager(bundle);
        auto current = install.currentInstallDetails();
        EXPECT_EQ(current.version, "");
        EXPECT_EQ(current.build, "") << "a value that is not text counts as none";
        // On an empty store the current record is stored and returned.
        auto details = install.previouslyInstalledDetails();
        ASSERT_TRUE(details);
        EXPECT_EQ(details->version, "");
        EXPECT_EQ(install.checkAppInstall(), AppInstall::existingBuild);
    }
}

TEST_F(AppInstallTest, MainBundleReadsTheAppIdentity)
{
    platform::AppIdentity identity;
    identity.version = "4.2";
    identity.build = "420";
    platform::ScopedAppIdentity scoped(identity);
    auto current = manager(Bundle::main()).currentInstallDetails();
    EXPECT_EQ(current.version, "4.2");
    EXPECT_EQ(current.build, "420");
}

TEST_F(AppInstallTest, LaunchTime)
{
    auto install = manager(bundleAt("1", "1"));
    EXPECT_EQ(install.launchTime(), clock.now());
    EXPECT_FALSE(defaults->objectForKey("AppInstallManager-launchTime")) << "reading stores nothing";
    install.recordLaunchTime();
    auto launched = clock.now();
    clock.advance(10s);
    EXPECT_EQ(install.launchTime(), launched);
    defaults->set("AppInstallManager-launchTime", "not a date");
    EXPECT_EQ(install.launchTime(), clock.now());
}

TEST(VendrelLogLevelOrder, ByDeclaration)
{
    using vendrel::VendrelLogLevel;
    EXPECT_LT(VendrelLogLevel::fatal, VendrelLogLevel::verbose);
    EXPECT_LT(VendrelLogLevel::trace, VendrelLogLevel::debug);
    EXPECT_GT(VendrelLogLevel::error, VendrelLogLevel::warning);
    EXPECT_LE(VendrelLogLevel::info, VendrelLogLevel::info);
    EXPECT_GE(VendrelLogLevel::verbose, VendrelLogLevel::trace);
}
