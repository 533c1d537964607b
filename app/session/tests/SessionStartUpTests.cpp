#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "app/configuration/Configuration.h"
#include "app/configuration/tests/ConfigurationTestSupport.h"
#include "app/session/ContentStatusMap.h"
#include "app/session/tests/SessionTestSupport.h"
#include "testsupport/viewengine/SystemEventRecorder.h"

namespace session_startup_tests {

namespace fs = std::filesystem;
using platform::DefaultsValue;
using vitrane::app::Configuration;
using vitrane::app::ExtensionServer;
using vitrane::app::PropertyListDate;
using vitrane::app::Session;
using vitrane::core::ConfigurationProfile;
using PList = vitrane::app::PropertyListValue;

constexpr const char* urlError = "Can't determine server URL for extension";

class SessionStartUpTest : public session_tests::SessionFixture {
protected:
    // A configuration in the QA environment whose host entry is the given value (none: no entry).
    std::shared_ptr<Configuration> configuration(
        std::optional<PList> host, Configuration::Profiles profiles = {ConfigurationProfile::profile_QA})
    {
        PList::Dictionary qa;
        if (host)
            qa.emplace("host", *host);
        configuration_tests::writeList(temp_.path() / "resources" / "Configuration.plist",
            {{"Environment", "QA"}, {"Environments", PList::Dictionary{{"QA", qa}}},
                {"DeviceConfigurationTTLCheckInterval", 600}});
        Configuration::Settings settings;
        settings.packagesFolder = packages();
        settings.resourcesFolder = temp_.path() / "resources";
        settings.defaults = standard_;
        settings.profileCheck = [profiles] { return profiles; };
        return std::make_shared<Configuration>(std::move(settings));
    }

    void writeSnapshot(const std::string& bytes) const
    {
        fs::create_directories(packages());
        std::ofstream(packages() / "user-defaults.bin", std::ios::binary) << bytes;
    }

    std::shared_ptr<testsupport::SystemEventRecorder> errors_ = testsupport::SystemEventRecorder::errors();
};

TEST(ExtensionServerTest, AnAddressGivesItsHostAndSchemeOnlyWithBoth)
{
    struct Case {
        const char* address;
        std::optional<ExtensionServer> expected;
    };
    const Case cases[] = {
        {"https://host.example", ExtensionServer{"host.example", "https://"}},
        {"http://host.example:8080/base?x=1", ExtensionServer{"host.example", "http://"}},
        {"host.example", std::nullopt},
        {"host.example:8080", std::nullopt},
        {"https://", std::nullopt},
        {"https:///path", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(vitrane::app::extensionServer(test.address), test.expected) << test.address;
}

TEST_F(SessionStartUpTest, WritesTheExtensionDefaultsOfTheCurrentServerAndRegistersTheOverrideMode)
{
    group_->set("deviceConfigurationVersionEndpoint", "/old/version");
    group_->set("deviceConfigurationFetchEndpoint", "/old/fetch");
    auto session = make(true, configuration(PList("host.example")));
    finishStartUp(*session);

    EXPECT_EQ(group_->objectForKey("signCoreHost"), DefaultsValue("host.example"));
    EXPECT_EQ(group_->objectForKey("basePrefix"), DefaultsValue("https://"));
    EXPECT_EQ(group_->objectForKey("deviceCheckInEndpoint"), DefaultsValue("/api/v1/device/checkIn"));
    EXPECT_FALSE(group_->objectForKey("deviceConfigurationVersionEndpoint"));
    EXPECT_FALSE(group_->objectForKey("deviceConfigurationFetchEndpoint"));
    const auto interval = group_->objectForKey("deviceConfigurationTTLCheckInterval");
    ASSERT_TRUE(interval && interval->real());
    EXPECT_EQ(*interval->real(), 600.0);
    EXPECT_EQ(group_->objectForKey("adminOverrideMode"), DefaultsValue(true));
    EXPECT_TRUE(errors_->messages().empty());

    // Registered, never stored: the suite on disk does not have it.
    ASSERT_TRUE(group_->synchronize());
    EXPECT_FALSE(reopenGroup()->objectForKey("adminOverrideMode"));
    EXPECT_TRUE(reopenGroup()->objectForKey("signCoreHost"));
    EXPECT_FALSE(standard_->objectForKey("signCoreHost"));
}

TEST_F(SessionStartUpTest, NoProfileRegistersNoOverrideMode)
{
    auto session = make(true, configuration(PList("host.example"), {}));
    finishStartUp(*session);
    EXPECT_EQ(group_->objectForKey("adminOverrideMode"), DefaultsValue(false));
}

TEST_F(SessionStartUpTest, AnAddressWithoutHostSendsTheErrorAndWritesNothing)
{
    // No host entry gives no address; an empty or path-like one an address without host.
    for (const auto& host : {std::optional<PList>(), std::optional<PList>(PList("")),
             std::optional<PList>(PList("/api")), std::optional<PList>(PList(42))}) {
        group_->set("signCoreHost", "kept.example");
        group_->set("deviceConfigurationFetchEndpoint", "/kept");
        errors_->clear();
        auto session = make(true, configuration(host));
        finishStartUp(*session);
        EXPECT_EQ(errors_->messages(), std::vector<std::string>{urlError});
        EXPECT_EQ(group_->objectForKey("signCoreHost"), DefaultsValue("kept.example"));
        EXPECT_EQ(group_->objectForKey("deviceConfigurationFetchEndpoint"), DefaultsValue("/kept"));
        EXPECT_FALSE(group_->objectForKey("basePrefix"));
        EXPECT_FALSE(group_->objectForKey("deviceConfigurationTTLCheckInterval"));
    }
}

TEST_F(SessionStartUpTest, WithoutAGroupSuiteNothingIsWrittenForTheExtensionNorRegistered)
{
    auto session = make(false, configuration(PList("host.example")));
    finishStartUp(*session);
    EXPECT_TRUE(group_->dictionaryRepresentation().empty());
    EXPECT_FALSE(standard_->objectForKey("signCoreHost"));
    EXPECT_FALSE(standard_->objectForKey("adminOverrideMode"));
}

TEST_F(SessionStartUpTest, TheSavedSnapshotReplacesTheStandardDefaults)
{
    standard_->set("storeNumber", "R456");
    standard_->set("untouched", "stays");
    const PList::Dictionary snapshot{{"storeNumber", "R999"}, {"isLindrelDevice", true},
        {"bootstrappedVitraneBundlePosition", 4}, {"ratio", 0.25}, {"blob", PList::Data{0, 1, 255}},
        {"contentInstallDate", PropertyListDate{700'000'000, 250'000}},
        {"contentStatusValues", PList::Dictionary{{"packageServerNotifyUUID", "P-2"}}}, {"list", PList::Array{"a", 1}}};
    writeSnapshot(*vitrane::app::binaryPropertyList(snapshot));
    auto session = make(true, configuration(PList("host.example")));
    finishStartUp(*session);

    EXPECT_EQ(standard_->objectForKey("storeNumber"), DefaultsValue("R999"));
    EXPECT_EQ(standard_->objectForKey("untouched"), DefaultsValue("stays"));
    EXPECT_TRUE(session->isLindrelDevice());
    EXPECT_EQ(session->bootstrappedVitraneBundlePosition(), 4);
    EXPECT_EQ(standard_->objectForKey("ratio"), DefaultsValue(0.25));
    EXPECT_EQ(standard_->objectForKey("blob"), DefaultsValue(DefaultsValue::Data{0, 1, 255}));
    // Property-list dates count from 2001.
    EXPECT_EQ(session->contentInstallDate(),
        Session::Date(std::chrono::seconds(978'307'200 + 700'000'000) + std::chrono::milliseconds(250)));
    EXPECT_EQ(standard_->objectForKey("list"), DefaultsValue(DefaultsValue::Array{"a", 1}));
    EXPECT_EQ(session->localContentStatusMap()->map().size(), 1u);
    EXPECT_TRUE(group_->objectForKey("signCoreHost"));
}

TEST_F(SessionStartUpTest, ASnapshotThatIsNoDictionaryChangesNothing)
{
    standard_->set("storeNumber", "R456");
    const auto before = standard_->dictionaryRepresentation();
    for (const auto& bytes : {*vitrane::app::binaryPropertyList(PList::Array{"storeNumber", "R999"}),
             *vitrane::app::xmlPropertyList(PList("R999")), std::string("not a list"), std::string()}) {
        writeSnapshot(bytes);
        auto session = make(false);
        finishStartUp(*session);
        EXPECT_EQ(standard_->dictionaryRepresentation(), before);
    }
    fs::remove(packages() / "user-defaults.bin");
    auto session = make(false);
    finishStartUp(*session);
    EXPECT_EQ(standard_->dictionaryRepresentation(), before);
}

TEST_F(SessionStartUpTest, ASnapshotValueNestedDeeperThanASuiteKeepsIsLeftOut)
{
    PList deep = "bottom";
    for (int level = 0; level < 33; ++level)
        deep = PList::Array{deep};
    PList kept = "bottom";
    for (int level = 0; level < 32; ++level)
        kept = PList::Array{kept};
    writeSnapshot(*vitrane::app::xmlPropertyList(PList::Dictionary{{"deep", deep}, {"kept", kept}, {"plain", 1}}));
    auto session = make(false);
    finishStartUp(*session);
    EXPECT_FALSE(standard_->objectForKey("deep"));
    EXPECT_TRUE(standard_->objectForKey("kept"));
    EXPECT_EQ(standard_->objectForKey("plain"), DefaultsValue(1));
}

TEST_F(SessionStartUpTest, ClearingForAnEnvironmentChangeRemovesTheRegistrationButNotTheMemory)
{
    auto session = make();
    session->setDeviceSharedSecretKey("secret");
    session->setBootstrappedStore(vitrane::core::Store::empty());
    session->setSavedPlanogramID("PLANO-1");
    session->setDeviceID("4711");
    session->qvxAuthToken = std::string("TOKEN");
    session->selectedStore = vitrane::core::Store::empty();
    ASSERT_TRUE(fs::exists(packages() / ".shared-secret.txt"));
    ASSERT_TRUE(standard_->synchronize());
    ASSERT_TRUE(group_->synchronize());
    standard_->set("deviceIDKey", "4712");

    session->clearForEnvironmentChange();

    EXPECT_FALSE(fs::exists(packages() / ".shared-secret.txt"));
    EXPECT_FALSE(session->deviceSharedSecretKey());
    // On disk at once: the program ends right after.
    const auto standard = reopenStandard();
    const auto group = reopenGroup();
    for (const auto* name : {"bootstrappedStoreObject", "selectedPlanogramID"})
        EXPECT_FALSE(standard->objectForKey(name)) << name;
    for (const auto* name : {"bootstrappedStoreNumberKey", "bootstrappedStoreKey", "selectedPlanogramID"})
        EXPECT_FALSE(group->objectForKey(name)) << name;
    EXPECT_EQ(standard->stringForKey("deviceIDKey"), "4712");
    EXPECT_EQ(group->stringForKey("deviceIDKey"), "4711");
    EXPECT_EQ(session->qvxAuthToken.get(), "TOKEN");
    EXPECT_TRUE(session->selectedStore.get());
}

} // namespace session_startup_tests
