#include <gtest/gtest.h>

#include <set>

#include "content/support/LaunchArguments.h"
#include "content/support/LocaleCode.h"

using namespace vitrane::core;

namespace {

TEST(LocaleCode, CasesFallIntoTheirCountryGroups)
{
    const auto cases = LocaleCodes::allCases();
    ASSERT_EQ(cases.size(), 127u);
    EXPECT_EQ(cases.front(), LocaleCode::AU);
    EXPECT_EQ(cases.back(), LocaleCode::global);
    std::set<std::string_view> names;
    for (const auto code : cases) {
        names.insert(LocaleCodes::countryName(code));
        EXPECT_EQ(LocaleCodes::fromRawValue(LocaleCodes::rawValue(code)), code);
    }
    EXPECT_EQ(names.size(), 26u);

    EXPECT_EQ(LocaleCodes::countryName(LocaleCode::BQ), "Netherlands");
    EXPECT_EQ(LocaleCodes::flag(LocaleCode::BQ), "\U0001F1F3\U0001F1F1");
    EXPECT_EQ(LocaleCodes::flag(LocaleCode::en_AU), "\U0001F1E6\U0001F1FA");
    EXPECT_EQ(LocaleCodes::countryName(LocaleCode::yue_Hant_HK), "Hong Kong");
    for (const char* notACode : {"NL", "global", "en_au", "EN_AU", ""})
        EXPECT_FALSE(LocaleCodes::fromRawValue(notACode)) << notACode;
}

TEST(LocaleCode, DisplayNamesSkipUnknownTextsAndPickAGlobe)
{
    std::size_t asked = 0;
    const auto lastGlobe = [&](std::size_t bound) {
        asked = bound;
        return bound - 1;
    };
    const auto names = LocaleCodes::displayNames({"en_CA", "XX", "Global"}, lastGlobe);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "\U0001F1E8\U0001F1E6 Canada");
    EXPECT_EQ(names[1], "\U0001F30F Global");
    EXPECT_EQ(asked, 3u);
    EXPECT_TRUE(LocaleCodes::displayNames({}).empty());
    const std::set<std::string> globes{"\U0001F30D", "\U0001F30E", "\U0001F30F"};
    EXPECT_TRUE(globes.contains(LocaleCodes::flag(LocaleCode::global)));
}

TEST(LaunchArguments, OnlyWholeArgumentsMatch)
{
    const auto original = LaunchArguments::arguments();
    ASSERT_FALSE(original.empty()); // the process's own command line until one is captured

    LaunchArguments::capture({"/usr/bin/vitrane", "-systemIsUnderUITest"});
    EXPECT_TRUE(LaunchArguments::isUnderUITest());
    EXPECT_TRUE(LaunchArguments::isUnderTest());
    EXPECT_FALSE(LaunchArguments::isUnderLogicTest());
    EXPECT_TRUE(LaunchArguments::isLaunchArgumentPresent("/usr/bin/vitrane"));

    const char* const argv[] = {"vitrane", "-systemIsUnderUITestX", "-systemisunderlogictest"};
    LaunchArguments::capture(3, argv);
    EXPECT_FALSE(LaunchArguments::isUnderUITest());
    EXPECT_FALSE(LaunchArguments::isUnderLogicTest());
    EXPECT_FALSE(LaunchArguments::isUnderTest());
    LaunchArguments::capture(original);
}

} // namespace
