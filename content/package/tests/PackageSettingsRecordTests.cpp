#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/builder/PackageEditing.h"
#include "content/files/JSONCoding.h"
#include "content/package/tests/PackageSettingsTestSupport.h"

using namespace vitrane::core;
using namespace packagesettingstests;

namespace {

const char* const landingID = "11111111-1111-1111-1111-111111111111";
const char* const interstitialID = "22222222-2222-2222-2222-222222222222";

// The eight keys a settings object cannot do without, plus what a case adds or removes.
boost::json::object minimalSettings()
{
    return boost::json::parse(std::string(R"({"packageName":"Spring","description":"Window","packageType":"retail",)")
        + R"("countries":[{"countryName":"France","countryCode2L":"FR","countryCode3L":"FRA"}],)" + R"("landingPage":")"
        + landingID + R"(","interstitialPage":")" + interstitialID + R"(",)"
        + R"("productSubFamilies":[],"productFamilies":[]})")
        .as_object();
}

std::shared_ptr<PackageSettings> readSettings(const boost::json::object& object)
{
    auto read = decodeJSON<std::shared_ptr<PackageSettings>>(boost::json::serialize(object));
    return read.isSuccess() ? read.value() : nullptr;
}

boost::json::object written(const PackageSettings& settings)
{
    auto text = encodeJSON(settings);
    EXPECT_TRUE(text.isSuccess()) << text.error().description();
    return boost::json::parse(text.value()).as_object();
}

class PackageSettingsRecord : public PackageSettingsTest { };

TEST_F(PackageSettingsRecord, EightKeysReadWithEveryOtherSettingAtItsFallback)
{
    const auto settings = readSettings(minimalSettings());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->packageName(), "Spring");
    EXPECT_EQ(settings->countryCodes(), std::vector<std::string>{"FR"});
    EXPECT_EQ(settings->created(), clock_.now());
    EXPECT_EQ(settings->modified(), clock_.now());
    EXPECT_EQ(foundation::toCodingString(settings->landingPage()), landingID);
    EXPECT_NE(settings->screensaverOverlayPage(), settings->landingPage());
    EXPECT_NE(settings->screensaverOverlayPage(), settings->interstitialPage());
    EXPECT_TRUE(settings->fontOverrideModels().empty());
    EXPECT_TRUE(settings->experiences().empty());
    EXPECT_TRUE(settings->motionDismissesScreensaver());
    EXPECT_FALSE(settings->isPreAnnounce());
    EXPECT_FALSE(settings->allowBackgroundAudio());
    EXPECT_FALSE(settings->locksInKioskMode());
    EXPECT_EQ(settings->testsLocation(), std::nullopt);
    EXPECT_EQ(settings->timerSettings()->autoTimeoutTimer()->timeoutTimeInSeconds(), 120);
    EXPECT_EQ(settings->visibleResetTimeInSeconds(), 30);
    EXPECT_EQ(settings->allowedOrientation().rawValue, 6u);
    EXPECT_EQ(settings->currentUser(), 0);
    EXPECT_EQ(*settings->quelmProject(), *QuelmProject::empty());
    EXPECT_EQ(ready_, 1) << "reading posts TimerSettings.Ready";

    // Of the eight, the pages and families are required; the dates and orientation never are.
    for (const char* key : {"landingPage", "productFamilies", "countries", "packageName"}) {
        auto object = minimalSettings();
        object.erase(key);
        EXPECT_FALSE(readSettings(object)) << key;
    }
}

TEST_F(PackageSettingsRecord, KeysFollowTheirRules)
{
    struct Case {
        const char* json; // merged into the minimal object
        bool reads;
        std::function<void(const PackageSettings&)> check;
    };
    const Case cases[] = {
        {R"({"isPreAnnounce":"yes"})", false, nullptr},
        {R"({"isPreAnnounce":null,"locksInKioskMode":true})", true,
            [](const PackageSettings& s) {
                EXPECT_FALSE(s.isPreAnnounce());
                EXPECT_TRUE(s.locksInKioskMode());
            }},
        {R"({"motionDismissesScreensaver":null})", true,
            [](const PackageSettings& s) { EXPECT_TRUE(s.motionDismissesScreensaver()); }},
        {R"({"motionDismissesScreensaver":false})", true,
            [](const PackageSettings& s) { EXPECT_FALSE(s.motionDismissesScreensaver()); }},
        {R"({"allowedOrientation":"30","experienceType":"Tavisk"})", true,
            [](const PackageSettings& s) { EXPECT_EQ(s.allowedOrientation().rawValue, 30u); }},
        {R"({"experienceType":"tavisk"})", true,
            [](const PackageSettings& s) { EXPECT_EQ(s.allowedOrientation().rawValue, 6u); }},
        {R"({"experienceType":"Saddow","allowedOrientation":64})", true,
            [](const PackageSettings& s) { EXPECT_EQ(s.allowedOrientation().rawValue, 64u); }},
        {R"({"currentUser":4711})", true, [](const PackageSettings& s) { EXPECT_EQ(s.currentUser(), 4711); }},
        {R"({"currentUser":null})", true, [](const PackageSettings& s) { EXPECT_EQ(s.currentUser(), 0); }},
        {R"({"currentUser":"me"})", false, nullptr},
        {R"({"packageName":""})", true, [](const PackageSettings& s) { EXPECT_EQ(s.packageName(), ""); }},
        {R"({"created":"yesterday","screensaverOverlayPage":7})", true,
            [this](const PackageSettings& s) { EXPECT_EQ(s.created(), clock_.now()); }},
        {R"({"testsLocation":3})", false, nullptr},
        {R"({"appTimeout":"long"})", false, nullptr},
        {R"({"attractLoopsMap":[{"code":"F","name":"Phone"},{"override":"none"}],"experiences":null})", true,
            [](const PackageSettings& s) {
                ASSERT_EQ(s.attractLoopsMap().size(), 1u);
                EXPECT_EQ(s.attractLoopsMap().begin()->second, AttractLoop::overrideValue("none"));
            }},
        // An override for a country the package does not serve is read as it is.
        {R"({"fontOverrideModels":[{"country":{"countryName":"Germany","countryCode2L":"DE","countryCode3L":"DEU"},"fontFamilyName":"Mono"}]})",
            true,
            [](const PackageSettings& s) {
                ASSERT_EQ(s.fontOverrideModels().size(), 1u);
                EXPECT_EQ(s.fontOverrideModels()[0]->fontFamilyName(), "Mono");
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto object = minimalSettings();
        const auto added = boost::json::parse(c.json);
        for (const auto& [key, value] : added.as_object())
            object[key] = value;
        const auto settings = readSettings(object);
        ASSERT_EQ(settings != nullptr, c.reads);
        if (settings && c.check)
            c.check(*settings);
    }
}

TEST_F(PackageSettingsRecord, ProjectProductClassesAndTimersFallBackInOrder)
{
    referenceData_->projects = {project(5, "Launch", {"P1", "P2"}), project(6, "Later", {"Q"})};
    auto object = minimalSettings();
    object["productFamilies"] = boost::json::parse(R"([{"code":"F1","name":"One"},{"code":"F2","name":"Two"}])");
    object["usesVisibleResetTimer"] = true;
    object["appTimeout"] = 180;
    object["visibleResetTimer"] = 30;
    auto settings = readSettings(object);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->quelmProject()->id(), 5);
    EXPECT_EQ(settings->quelmProduct(), "P1");
    EXPECT_EQ(settings->contentClassFilters(), (std::vector<DeviceType>{{"F1", "One"}}));
    EXPECT_EQ(settings->timerSettings()->visibleResetTimer()->inactiveTime(), 150);

    object["usesVisibleResetTimer"] = false;
    object["quelmProject"] = boost::json::parse(R"({"dsGroup":{"id":1,"name":"Group"},"id":9,"name":"Own",)"
                                                R"("description":"","products":[],"source":null})");
    object["contentClassFilters"] = boost::json::array();
    settings = readSettings(object);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->timerSettings()->visibleResetTimer()->inactiveTime(), 180);
    EXPECT_EQ(settings->quelmProject()->id(), 9);
    EXPECT_EQ(settings->quelmProduct(), "");
    EXPECT_TRUE(settings->contentClassFilters().empty());
}

TEST_F(PackageSettingsRecord, WritesAllKeysAndReadsBackEqual)
{
    PackageSettings settings;
    auto object = written(settings);
    EXPECT_EQ(object.size(), 29u);
    for (const char* key : {"created", "modified", "testsLocation", "visibleResetTimerPage"}) {
        ASSERT_TRUE(object.contains(key)) << key;
        EXPECT_TRUE(object.at(key).is_null()) << key;
    }

    settings.setCurrentUser(42);
    settings.setCountries({Country::unitedStates(), Country::empty()});
    settings.setProductFamilies({{"F", "Phone"}});
    settings.setAttractLoopsMap({{{"F", "Phone"}, AttractLoop::deviceType("Phone Loop")}});
    settings.setTestsLocation("file:///tests/");
    settings.setExperienceType("Tavisk");
    settings.setAllowedOrientation(AllowedOrientation::anyLandscape);
    auto model = std::make_shared<CustomFontModel>();
    model->setFontFamilyName("Serif");
    settings.setFontOverrideModels({model});
    settings.setQuelmProject(project(3, "P", {"A"}));
    settings.setQuelmProduct("A");
    settings.timerSettings()->visibleResetTimer()->setUsesVisibleResetTimer(true);
    settings.timerSettings()->updateInactiveTime();
    settings.setCreated(clock_.now());
    settings.setModified(clock_.now());
    object = written(settings);
    EXPECT_EQ(object.size(), 29u);
    const auto back = readSettings(object);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == settings);
    EXPECT_EQ(back->currentUser(), 42);
    EXPECT_EQ(boost::json::serialize(written(*back)), boost::json::serialize(object));

    back->setModified(clock_.now() + std::chrono::hours(1));
    EXPECT_TRUE(*back == settings);
    back->setQuelmProduct("B");
    EXPECT_FALSE(*back == settings);
    EXPECT_TRUE(isEquivalent(*back, settings));
    back->setDescription("Other");
    EXPECT_FALSE(isEquivalent(*back, settings));
}

} // namespace
