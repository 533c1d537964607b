#include <gtest/gtest.h>

#include "content/model/EnvironmentContentEntry.h"

using vitrane::core::EnvironmentContentEntry;
using Case = EnvironmentContentEntry::Case;

TEST(EnvironmentContentEntry, RecognisesBindingIdentifiers)
{
    struct Row {
        const char* identifier;
        std::optional<EnvironmentContentEntry> expected;
    };
    const Row rows[] = {
        {"environmentVariable.countryName", EnvironmentContentEntry{Case::countryName, ""}},
        {"environmentVariable.countryName.short", EnvironmentContentEntry{Case::countryName, ""}},
        {"environmentVariable.heroFullCustomPPNCode", EnvironmentContentEntry{Case::heroFullCustomPPNCode, ""}},
        {"environmentVariable.publishedString.a.b", EnvironmentContentEntry::publishedString("a.b")},
        {"environmentVariable.publishedCollection.colours.collectionItem2.name",
            EnvironmentContentEntry::publishedCollection("colours")},
        {"environmentVariable.publishedCollectionX",
            EnvironmentContentEntry::publishedCollection("publishedCollectionX")},
        {"environmentVariable.environmentVariable.locale", EnvironmentContentEntry{Case::locale, ""}},
        {"countryName", std::nullopt},
        {"environmentVariable.colour", std::nullopt},
        {"environmentVariable.storeNameX", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EnvironmentContentEntry::fromIdentifier(row.identifier), row.expected) << row.identifier;
}

TEST(EnvironmentContentEntry, ListsFifteenFixedCasesWithLegalDisclaimersTwelfth)
{
    const auto& all = EnvironmentContentEntry::allCases();
    EXPECT_EQ(all[0].key(), "countryName");
    EXPECT_EQ(all[11].key(), "legalDisclaimers");
    EXPECT_EQ(all[14].key(), "syncedAccessories");
    for (const auto& entry : all)
        EXPECT_EQ(EnvironmentContentEntry::fromIdentifier(entry.identifier()), entry) << entry.key();
    EXPECT_EQ(
        EnvironmentContentEntry::publishedString("colour").identifier(), "environmentVariable.publishedString.colour");
    EXPECT_EQ(EnvironmentContentEntry::publishedCollection("c").key(), "publishedCollection.c");
}
