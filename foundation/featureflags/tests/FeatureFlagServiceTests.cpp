#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/featureflags/FeatureFlagService.h"
#include "platform/defaults/UserDefaults.h"
#include "testsupport/TempFolder.h"

namespace feature_flag_service_tests {

using foundation::featureflags::FeatureFlag;
using foundation::featureflags::FeatureFlagService;

FeatureFlag flagNamed(std::string identifier)
{
    FeatureFlag flag;
    flag.identifier = std::move(identifier);
    return flag;
}

std::string catalogueWith(bool firstObsolete, const std::string& extra = "")
{
    const auto flagJSON = [](const std::string& identifier, bool obsolete) {
        return R"({"name":"N","identifier":")" + identifier
            + R"(","availability":{"available":"1","groups":[],"obsolete":)" + (obsolete ? "true" : "false")
            + R"(},"options":[],"requiresRestart":false,"owner":{"name":"O","url":"u"}})";
    };
    return R"({"sections":[{"name":"S","features":[)" + flagJSON("abc", firstObsolete) + "," + flagJSON("def", false)
        + extra + "]}]}";
}

// A defaults suite of its own in a temporary folder.
class FeatureFlagServiceTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp_{"flags"};
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::UserDefaults>("flags", temp_.path());
    FeatureFlagService service_{defaults_};
};

TEST_F(FeatureFlagServiceTest, SwitchingOnStoresTrueAndSwitchingOffRemovesTheKey)
{
    EXPECT_EQ(service_.featureFlagPrefix(), "FF_");
    int completions = 0;
    const auto completion = [&](bool done) {
        EXPECT_TRUE(done);
        ++completions;
    };
    service_.setFlag(flagNamed("abc"), true, completion);
    service_.setFlag(flagNamed("abc"), true, completion);
    EXPECT_EQ(defaults_->dictionaryRepresentation(),
        (platform::UserDefaults::Dictionary{{"FF_abc", platform::DefaultsValue(true)}}));
    EXPECT_TRUE(service_.isEnabled(flagNamed("abc")));
    EXPECT_TRUE(service_.isEnabled("abc"));

    service_.setFlag(flagNamed("abc"), false, completion);
    service_.setFlag(flagNamed("never"), false, completion);
    EXPECT_EQ(completions, 4);
    EXPECT_TRUE(defaults_->dictionaryRepresentation().empty()); // no stored false
    EXPECT_FALSE(service_.isEnabled(flagNamed("abc")));
    EXPECT_FALSE(service_.isEnabled("abc"));
    service_.setFlag(flagNamed("abc"), true); // no completion needed

    // An empty identifier is the bare prefix.
    service_.setFlag(flagNamed(""), true);
    EXPECT_TRUE(defaults_->boolForKey("FF_"));

    // What the store wrote reads back in a new store of the same suite.
    ASSERT_TRUE(defaults_->synchronize());
    platform::UserDefaults reread("flags", temp_.path());
    EXPECT_TRUE(reread.boolForKey("FF_abc"));
}

TEST_F(FeatureFlagServiceTest, LoadingRemovesOnlyTheOverridesOfObsoleteFlags)
{
    service_.setFlag(flagNamed("abc"), true);
    service_.setFlag(flagNamed("def"), true);

    const auto loaded = service_.loadFeatureFlags(catalogueWith(true));
    ASSERT_EQ(loaded.sections.size(), 1u);
    EXPECT_EQ(loaded.sections[0].features.size(), 2u);
    EXPECT_FALSE(service_.isEnabled("abc"));
    EXPECT_FALSE(defaults_->objectForKey("FF_abc").has_value());
    EXPECT_TRUE(service_.isEnabled("def"));
}

TEST_F(FeatureFlagServiceTest, NoCatalogueOrABadOneIsEmptyAndRemovesNothing)
{
    service_.setFlag(flagNamed("abc"), true);
    EXPECT_TRUE(service_.loadFeatureFlags(std::nullopt).sections.empty());
    // The obsolete flag would lose its key, but its catalogue has a flag without "options".
    const auto broken = catalogueWith(true,
        R"(,{"name":"N","identifier":"x","availability":{"available":"1","groups":[],"obsolete":false},)"
        R"("requiresRestart":false,"owner":{"name":"O","url":"u"}})");
    EXPECT_TRUE(service_.loadFeatureFlags(broken).sections.empty());
    EXPECT_TRUE(service_.loadFeatureFlags("not json").sections.empty());
    EXPECT_TRUE(service_.isEnabled("abc"));
}

TEST_F(FeatureFlagServiceTest, ResetRemovesExactlyTheKeysWithThePrefix)
{
    for (const char* key : {"FF_abc", "FF_", "ff_abc", "XFF_abc", "other"})
        defaults_->set(key, platform::DefaultsValue(true));
    service_.resetAllOverrides();
    EXPECT_EQ(defaults_->dictionaryRepresentation(),
        (platform::UserDefaults::Dictionary{{"XFF_abc", platform::DefaultsValue(true)},
            {"ff_abc", platform::DefaultsValue(true)}, {"other", platform::DefaultsValue(true)}}));
}

} // namespace feature_flag_service_tests
