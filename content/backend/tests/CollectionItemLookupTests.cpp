#include <gtest/gtest.h>

#include <string>

#include "content/backend/CollectionItemLookup.h"

using namespace vitrane::core;

TEST(CollectionItemLookup, MatchesItemsOfTheEntry)
{
    const auto offers = EnvironmentContentEntry::publishedCollection("offers");
    const auto disclaimers = EnvironmentContentEntry{EnvironmentContentEntry::Case::legalDisclaimers, {}};
    const std::string prefix = "environmentVariable.publishedCollection.offers";
    struct Case {
        std::string identifier;
        std::optional<CollectionItemReference> expected;
    };
    const Case cases[] = {
        {prefix + ".collectionItem2.headline", CollectionItemReference{1, "headline"}},
        {prefix + ".collectionItem1.title", CollectionItemReference{0, "title"}},
        {prefix + ".collectionItem0.title", CollectionItemReference{-1, "title"}},
        {prefix + ".collectionItem3.price.amount", CollectionItemReference{2, "price.amount"}},
        {prefix + ".collectionItem3.", CollectionItemReference{2, ""}},
        {prefix + ".collectionItem9223372036854775807.x", CollectionItemReference{9223372036854775806, "x"}},
        {prefix + ".collectionItem12345678901234567890.x", std::nullopt},
        {prefix + ".collectionItem2", std::nullopt},
        {prefix + ".collectionItem.title", std::nullopt},
        {prefix + ".item2.title", std::nullopt},
        // Digits of another script are no item number.
        {prefix + ".collectionItem\u0662.title", std::nullopt},
        {"environmentVariable.legalDisclaimers.collectionItem1.text", std::nullopt},
        {"environmentVariable.publishedCollection.other.collectionItem1.text", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(collectionItemValue(test.identifier, offers), test.expected) << test.identifier;
        EXPECT_EQ(collectionItemValue(test.identifier, offers), test.expected) << "again: " << test.identifier;
        // Only answers are kept.
        EXPECT_EQ(cachedCollectionItemValue(test.identifier, offers), test.expected) << test.identifier;
    }
    const std::string disclaimer = "environmentVariable.legalDisclaimers.collectionItem1.text";
    EXPECT_EQ(collectionItemValue(disclaimer, disclaimers), (CollectionItemReference{0, "text"}));
    // The same identifier asked for another entry is neither answered nor kept for it.
    EXPECT_FALSE(collectionItemValue(disclaimer, offers));
    EXPECT_FALSE(cachedCollectionItemValue(disclaimer, offers));
    EXPECT_EQ(performContentAction, "PackageContentProvider.performContentAction");
}
