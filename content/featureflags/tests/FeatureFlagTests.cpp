#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/featureflags/FeatureFlag.h"
#include "foundation/coding/Coding.h"
#include "foundation/featureflags/ActiveConfigurationProfiles.h"
#include "platform/identity/AppIdentity.h"

namespace core_feature_flag_tests {

using vitrane::core::FeatureFlag;
using vitrane::core::FeatureFlagData;

FeatureFlag flagFor(std::vector<std::string> groups, std::string available = "5.0")
{
    FeatureFlag flag;
    flag.availability.available = std::move(available);
    flag.availability.groups = std::move(groups);
    return flag;
}

platform::AppIdentity atVersion(std::string version)
{
    platform::AppIdentity identity;
    identity.version = std::move(version);
    return identity;
}

TEST(CoreFeatureFlag, TheGroupTestIsQAOrDevelopersWhateverProfilesAreActive)
{
    platform::ScopedAppIdentity identity(atVersion("5.1"));
    ASSERT_TRUE(foundation::featureflags::ActiveConfigurationProfiles::get().empty());
    EXPECT_TRUE(flagFor({"qa_offshore", "developers"}).isAvailable());
    EXPECT_TRUE(flagFor({"qa"}).isAvailable());
    EXPECT_FALSE(flagFor({"qa_offshore"}).isAvailable());
    EXPECT_FALSE(flagFor({"QA", "Developers"}).isAvailable());
    EXPECT_FALSE(flagFor({}).isAvailable());

    // The rest of the rule is the library's.
    EXPECT_FALSE(flagFor({"qa"}, "5.1.2").isAvailable());
    EXPECT_FALSE(flagFor({"qa"}, "5.2").isAvailable());
    auto obsolete = flagFor({"qa"});
    obsolete.availability.obsolete = true;
    EXPECT_FALSE(obsolete.isAvailable());
    platform::ScopedAppIdentity unreadable(atVersion("5.1 "));
    EXPECT_FALSE(flagFor({"qa"}).isAvailable());
}

TEST(CoreFeatureFlag, TheCopyCodesAsTheLibraryDoes)
{
    const char* text = R"({"sections":[{"name":"S","features":[{"name":"F","identifier":"f",)"
                       R"("availability":{"available":"5.0","groups":["qa"],"obsolete":false},)"
                       R"("options":[],"requiresRestart":false,"owner":{"name":"O","url":"u"}}]}]})";
    const auto core = foundation::coding::decode<FeatureFlagData>(text);
    ASSERT_TRUE(core.isSuccess());
    EXPECT_EQ(foundation::coding::encode(core.value()).value(), text);
    const auto library = foundation::coding::decode<foundation::featureflags::FeatureFlagData>(text);
    ASSERT_TRUE(library.isSuccess());
    EXPECT_EQ(foundation::coding::encode(library.value()).value(), text);
    EXPECT_TRUE(foundation::coding::decode<FeatureFlagData>(R"({"sections":[{"name":"S"}]})").isFailure());
}

} // namespace core_feature_flag_tests
