#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Coding.h"
#include "foundation/featureflags/ActiveConfigurationProfiles.h"
#include "foundation/featureflags/FeatureFlag.h"
#include "platform/identity/AppIdentity.h"

namespace feature_flag_tests {

enum class GroupProfile { qa, developers };
constexpr auto rawValues(GroupProfile)
{
    return foundation::rawValueTable<GroupProfile>(
        {{GroupProfile::qa, "qa"}, {GroupProfile::developers, "developers"}});
}
std::string_view certificateName(GroupProfile)
{
    return "unused";
}

using namespace foundation::featureflags;

platform::AppIdentity versioned(std::string version)
{
    platform::AppIdentity identity;
    identity.version = std::move(version);
    return identity;
}

FeatureFlag flag(std::string available, std::optional<std::string> deprecated = std::nullopt,
    std::vector<std::string> groups = {"qa"}, bool obsolete = false)
{
    FeatureFlag made;
    made.identifier = "abc";
    made.availability = {std::move(available), std::move(deprecated), std::move(groups), obsolete};
    return made;
}

// The list of active profiles is the process's: each case sets it and leaves it empty.
class FeatureFlagAvailabilityTest : public ::testing::Test {
protected:
    FeatureFlagAvailabilityTest() { ActiveConfigurationProfiles::set({GroupProfile::qa}); }
    ~FeatureFlagAvailabilityTest() override { ActiveConfigurationProfiles::set({}); }
};

TEST(FeatureFlagVersion, ReadsTheWholeTextAsOneNumberInTheCLocale)
{
    EXPECT_EQ(readVersion("5.1"), 5.1);
    EXPECT_EQ(readVersion("5.10"), readVersion("5.1"));
    EXPECT_EQ(readVersion("-2e1"), -20.0);
    EXPECT_EQ(readVersion("0x10"), 16.0);
    EXPECT_EQ(readVersion("inf"), std::numeric_limits<double>::infinity());
    ASSERT_TRUE(readVersion("nan"));
    EXPECT_TRUE(std::isnan(*readVersion("nan")));
    for (const char* unreadable : {"", " 5.1", "\t5", "5.1 ", "5.1.2", "abc", "5,1", "."})
        EXPECT_EQ(readVersion(unreadable), std::nullopt) << '"' << unreadable << '"';
    EXPECT_EQ(readVersion(std::string("5\0", 2)), std::nullopt);

    // A program locale with a decimal comma changes nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(readVersion("5.1"), 5.1);
        EXPECT_EQ(readVersion("5,1"), std::nullopt);
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST_F(FeatureFlagAvailabilityTest, VersionsBoundTheFlagAndUnreadableOnesCount)
{
    struct Case {
        const char* application;
        const char* available;
        std::optional<std::string> deprecated;
        bool obsolete;
        bool expected;
    };
    const std::vector<Case> cases{
        {"5.1", "5.1", std::nullopt, false, true}, // the lower bound is inclusive
        {"5.10", "5.1", std::nullopt, false, true},
        {"5.0", "5.1", std::nullopt, false, false},
        {"5.1", "5.0", "5.1", false, false}, // the upper bound is exclusive
        {"5.1", "5.0", "5.2", false, true},
        {"5.1", "5.0", std::nullopt, true, false}, // obsolete: never
        // Unreadable application or lower-bound versions make the flag unavailable...
        {"5.1.2", "5.0", std::nullopt, false, false},
        {"5.1 ", "5.0", std::nullopt, false, false},
        {" 5.1", "5.0", std::nullopt, false, false},
        {"", "5.0", std::nullopt, false, false},
        {"5.1", "5.1.2", std::nullopt, false, false},
        {"5.1", "5.1 ", std::nullopt, false, false},
        {"5.1", " 5.1", std::nullopt, false, false},
        {"5.1", "", std::nullopt, false, false},
        // ...and an unreadable upper bound is no bound.
        {"5.1", "5.0", "5.1.2", false, true},
        {"5.1", "5.0", "5.1 ", false, true},
        {"5.1", "5.0", " 5.1", false, true},
        {"5.1", "5.0", "", false, true},
        {"nan", "5.0", std::nullopt, false, false},
        {"inf", "5.0", std::nullopt, false, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.application) + " / " + entry.available + " / " + entry.deprecated.value_or("-"));
        platform::ScopedAppIdentity identity(versioned(entry.application));
        EXPECT_EQ(flag(entry.available, entry.deprecated, {"qa"}, entry.obsolete).isAvailable(), entry.expected);
    }
}

TEST_F(FeatureFlagAvailabilityTest, GroupsMatchActiveProfilesExactly)
{
    platform::ScopedAppIdentity identity(versioned("5.1"));
    EXPECT_TRUE(flag("5.0", std::nullopt, {"other", "qa"}).isAvailable());
    EXPECT_FALSE(flag("5.0", std::nullopt, {"QA"}).isAvailable());
    EXPECT_FALSE(flag("5.0", std::nullopt, {}).isAvailable());

    ActiveConfigurationProfiles::modify([](auto& profiles) { profiles.push_back(GroupProfile::developers); });
    EXPECT_TRUE(flag("5.0", std::nullopt, {"developers"}).isAvailable());
    EXPECT_EQ(ActiveConfigurationProfiles::get(),
        (std::vector<AnyConfigurationProfile>{GroupProfile::qa, GroupProfile::developers}));

    ActiveConfigurationProfiles::set({});
    EXPECT_FALSE(flag("5.0", std::nullopt, {"qa", "developers"}).isAvailable());
}

const char* const catalogueText = R"({"sections":[
  {"name":"Display","description":"Screens","unknown":1,"features":[
    {"name":"Dark","description":"Dark mode","identifier":"dark",
     "availability":{"available":"5.0","deprecated":"6.0","groups":["qa"],"obsolete":false},
     "options":["on","off"],"requiresRestart":true,"owner":{"name":"Ann","url":"not an address"}},
    {"name":"Plain","identifier":"plain",
     "availability":{"available":"5.0","groups":[],"obsolete":true},
     "options":[],"requiresRestart":false,"owner":{"name":"Bo","url":""}}]},
  {"name":"Empty","description":null,"features":[]}]})";

TEST(FeatureFlagCatalogue, DecodesWithFreshIdsAndWritesBackWithoutAbsentOptionals)
{
    const auto first = foundation::coding::decode<FeatureFlagData>(catalogueText);
    ASSERT_TRUE(first.isSuccess()) << first.error().description();
    const auto second = foundation::coding::decode<FeatureFlagData>(catalogueText);
    ASSERT_TRUE(second.isSuccess());
    const auto& sections = first.value().sections;
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[0].features.size(), 2u);
    const auto& dark = sections[0].features[0];
    EXPECT_EQ(dark.identifier, "dark");
    EXPECT_EQ(dark.availability.deprecated, "6.0");
    EXPECT_EQ(dark.owner.url, "not an address");
    EXPECT_EQ(sections[0].features[1].description, std::nullopt);
    EXPECT_EQ(sections[1].description, std::nullopt);

    // Two decodings differ only in their ids.
    EXPECT_NE(sections[0].id(), second.value().sections[0].id());
    EXPECT_NE(dark.id(), second.value().sections[0].features[0].id());
    EXPECT_NE(first.value(), second.value());
    const auto written = foundation::coding::encode(first.value());
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(written.value(), foundation::coding::encode(second.value()).value());

    // Absent optionals and ids are not written; what is written reads back the same.
    EXPECT_EQ(written.value(),
        R"({"sections":[{"name":"Display","description":"Screens","features":[)"
        R"({"name":"Dark","description":"Dark mode","identifier":"dark",)"
        R"("availability":{"available":"5.0","deprecated":"6.0","groups":["qa"],"obsolete":false},)"
        R"("options":["on","off"],"requiresRestart":true,"owner":{"name":"Ann","url":"not an address"}},)"
        R"({"name":"Plain","identifier":"plain","availability":{"available":"5.0","groups":[],"obsolete":true},)"
        R"("options":[],"requiresRestart":false,"owner":{"name":"Bo","url":""}}]},)"
        R"({"name":"Empty","features":[]}]})");
    const auto reread = foundation::coding::decode<FeatureFlagData>(written.value());
    ASSERT_TRUE(reread.isSuccess());
    EXPECT_EQ(foundation::coding::encode(reread.value()).value(), written.value());
}

TEST(FeatureFlagCatalogue, AMissingOrMistypedRequiredValueFailsTheWholeCatalogue)
{
    const std::string flagText = R"({"name":"F","identifier":"f",)"
                                 R"("availability":{"available":"5.0","groups":["qa"],"obsolete":false},)"
                                 R"("options":[],"requiresRestart":false,"owner":{"name":"O","url":"u"}})";
    const auto catalogue
        = [](const std::string& flagJSON) { return R"({"sections":[{"name":"S","features":[)" + flagJSON + "]}]}"; };
    ASSERT_TRUE(foundation::coding::decode<FeatureFlagData>(catalogue(flagText)).isSuccess());

    const auto replacing = [&](const std::string& from, const std::string& to) {
        auto changed = flagText;
        changed.replace(changed.find(from), from.size(), to);
        return catalogue(changed);
    };
    for (const auto& broken : {
             replacing(R"("options":[],)", ""), // without "options"
             replacing(R"("available":"5.0")", R"("available":5.0)"), // a version as a number
             replacing(R"("groups":["qa"],)", R"("groups":["qa"],"deprecated":6,)"),
             replacing(R"("requiresRestart":false)", R"("requiresRestart":"false")"),
             replacing(R"("name":"F",)", R"("name":null,)"),
             replacing(R"("url":"u")", R"("url":{})"),
             std::string(R"({"sections":[{"features":[]}]})"),
             std::string(R"({})"),
         }) {
        const auto decoded = foundation::coding::decode<FeatureFlagData>(broken);
        EXPECT_TRUE(decoded.isFailure()) << broken;
    }
}

TEST(FeatureFlagCatalogue, ASectionMadeInCodeHasItsOwnId)
{
    const FeatureFlagSection first("S", std::nullopt, {});
    const FeatureFlagSection second("S", std::nullopt, {});
    EXPECT_NE(first.id(), second.id());
    const auto copy = first;
    EXPECT_EQ(copy.id(), first.id());
}

} // namespace feature_flag_tests
