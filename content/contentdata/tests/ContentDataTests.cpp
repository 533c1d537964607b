#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json/parse.hpp>

#include "content/model/ContentDataDictionary.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

ContentDataEntry entry(std::string identifier, bool dynamic = false)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::nullopt, "", dynamic);
}

std::vector<std::string> identifiers(const std::vector<ContentDataEntry>& entries)
{
    std::vector<std::string> result;
    for (const auto& e : entries)
        result.push_back(e.identifier);
    return result;
}

std::vector<std::string> keys(const std::string& json)
{
    std::vector<std::string> result;
    const auto parsed = boost::json::parse(json);
    for (const auto& member : parsed.as_object())
        result.emplace_back(member.key());
    return result;
}

} // namespace

TEST(ContentDataEntry, AnEntryWithOnlyATypeReadsWithDefaultsAndWritesFiveKeys)
{
    const auto read = decode<ContentDataEntry>(R"({"type":"public.text"})");
    ASSERT_TRUE(read.isSuccess());
    const auto& e = read.value();
    EXPECT_EQ(e.type, "public.text");
    EXPECT_EQ(e.title, "");
    EXPECT_EQ(e.identifier, "");
    EXPECT_EQ(e.source, "");
    EXPECT_FALSE(e.dynamic);
    EXPECT_EQ(e, ContentDataEntry("public.text", "", "", std::nullopt, "", false));
    // Another text than the seven identifiers is no content type; the entry keeps it.
    EXPECT_EQ(ContentDataEntry::contentType(e.type), std::nullopt);
    EXPECT_EQ(keys(encode(e).value()), (std::vector<std::string>{"type", "title", "identifier", "source", "dynamic"}));
}

TEST(ContentDataEntry, KeysAreStrictOrLenientEachByItsRule)
{
    struct Case {
        const char* json;
        bool reads;
        void (*check)(const ContentDataEntry&);
    };
    const Case cases[] = {
        {R"({})", false, nullptr},
        {R"({"type":null})", false, nullptr},
        {R"({"type":"t","width":"12","height":7})", true,
            [](const ContentDataEntry& e) {
                EXPECT_EQ(e.width, std::nullopt);
                EXPECT_EQ(e.height, 7);
            }},
        {R"({"type":"t","width":12.5,"title":"kept"})", true,
            [](const ContentDataEntry& e) {
                EXPECT_EQ(e.width, std::nullopt);
                EXPECT_EQ(e.title, "kept");
            }},
        {R"({"type":"t","dynamic":"yes"})", false, nullptr},
        {R"({"type":"t","dynamic":null,"title":null,"source":null})", true,
            [](const ContentDataEntry& e) {
                EXPECT_EQ(e.title, "");
                EXPECT_FALSE(e.dynamic);
            }},
        {R"({"type":"t","title":5})", false, nullptr},
        {R"({"type":"t","stringsArray":["a",1],"customIdentifier":3,"poster":{}})", true,
            [](const ContentDataEntry& e) {
                EXPECT_EQ(e.stringsArray, std::nullopt);
                EXPECT_EQ(e.customIdentifier, std::nullopt);
                EXPECT_EQ(e.poster, std::nullopt);
            }},
        {R"({"type":"t","imageArray":[{"type":"i"},{"title":"no type"}]})", false, nullptr},
        {R"({"type":"t","collection":[{"type":"i","collectionItemEntries":[{"type":"x","dynamic":1}]}]})", false,
            nullptr},
    };
    for (const auto& c : cases) {
        const auto read = decode<ContentDataEntry>(c.json);
        EXPECT_EQ(read.isSuccess(), c.reads) << c.json;
        if (read.isSuccess() && c.check)
            c.check(read.value());
    }
}

TEST(ContentDataDictionary, TitleAndIdentifierAreRequiredAndAbsentListsDifferFromEmptyOnes)
{
    const char* failing[] = {
        R"({"identifier":"i"})",
        R"({"title":null,"identifier":"i"})",
        R"({"title":"t"})",
        R"({"title":"t","identifier":"i","entries":[{"title":"no type"}]})",
        R"({"title":"t","identifier":"i","entries":[{"type":"t"},1,2,3]})",
        R"({"title":"t","identifier":"i","entries":"not a list"})",
        R"({"title":"t","identifier":"i","dictionaries":[{"title":"t"}]})",
    };
    for (const auto* json : failing)
        EXPECT_TRUE(decode<ContentDataDictionary>(json).isFailure()) << json;

    const auto bare = decode<ContentDataDictionary>(R"({"title":"t","identifier":"i"})");
    ASSERT_TRUE(bare.isSuccess());
    EXPECT_FALSE(bare.value().entries || bare.value().dictionaries || bare.value().imageArray || bare.value().value);
    EXPECT_EQ(decode<ContentDataDictionary>(R"({"title":"t","identifier":"i","entries":null})").value(), bare.value());
    EXPECT_EQ(keys(encode(bare.value()).value()), (std::vector<std::string>{"title", "identifier"}));

    auto empty = bare.value();
    empty.entries.emplace();
    EXPECT_NE(empty, bare.value());
    const auto written = encode(empty).value();
    EXPECT_EQ(decode<ContentDataDictionary>(written).value(), empty);

    // Equal title and identifier hash alike whatever else differs.
    auto other = bare.value();
    other.entries = std::vector{entry("x")};
    EXPECT_NE(other, bare.value());
    EXPECT_EQ(std::hash<ContentDataDictionary>{}(other), std::hash<ContentDataDictionary>{}(bare.value()));
    auto changed = entry("x");
    changed.stringsArray = std::vector<std::string>{"a"};
    EXPECT_NE(changed, entry("x"));
    EXPECT_EQ(changed.hash(), entry("x").hash());
}

TEST(ContentDataDictionary, AllEntriesWalksCollectionsThenDescendantsAndSkipsImageArrays)
{
    auto x = entry("X");
    auto y = entry("Y");
    auto i1 = entry("I1");
    i1.collectionItemEntries = std::vector{x, y};
    auto i2 = entry("I2");
    auto a = entry("A");
    a.collection = std::vector{i1, i2};
    auto image = entry("image");
    a.imageArray = std::vector{image};
    auto b = entry("B", true);

    ContentDataDictionary grandchild{std::nullopt, "g", "g", std::vector{entry("G")}, std::nullopt, std::nullopt};
    ContentDataDictionary c1{std::nullopt, "c1", "c1", std::vector{entry("C")}, std::vector{grandchild}, std::nullopt};
    ContentDataDictionary c2{std::nullopt, "c2", "c2", std::vector{entry("D")}, std::nullopt, std::vector{image}};
    ContentDataDictionary root{std::nullopt, "r", "r", std::vector{a, b}, std::vector{c1, c2}, std::vector{image}};

    EXPECT_EQ(
        identifiers(root.allEntries()), (std::vector<std::string>{"A", "B", "I1", "I2", "X", "Y", "C", "D", "G"}));
}

TEST(ContentDataDictionary, RemovingDynamicEntriesAtEveryDepthKeepsListsAndSubDictionaries)
{
    auto item = entry("item");
    item.collectionItemEntries = std::vector{entry("kept"), entry("live", true)};
    auto collection = entry("collection", true);
    collection.collection = std::vector{item, entry("liveItem", true)};
    collection.imageArray = std::vector{entry("liveImage", true)};

    // The entry's own flag is the caller's business.
    const auto cleaned = collection.removingDynamicEntries();
    EXPECT_TRUE(cleaned.dynamic);
    ASSERT_TRUE(cleaned.collection && cleaned.collection->size() == 1);
    EXPECT_EQ(identifiers(*cleaned.collection->front().collectionItemEntries), std::vector<std::string>{"kept"});
    EXPECT_EQ(cleaned.imageArray, std::vector<ContentDataEntry>{});

    auto held = entry("held");
    held.collection = collection.collection;
    ContentDataDictionary child{std::nullopt, "c", "c", std::vector{entry("gone", true)}, std::nullopt, std::nullopt};
    ContentDataDictionary root{
        "v", "r", "r", std::vector{entry("alsoGone", true), held}, std::vector{child}, std::nullopt};
    const auto result = root.removingDynamicEntries();
    EXPECT_EQ(identifiers(*result.entries), std::vector<std::string>{"held"});
    EXPECT_EQ(result.entries->front().collection->size(), 1u);
    ASSERT_TRUE(result.dictionaries && result.dictionaries->size() == 1);
    EXPECT_EQ(result.dictionaries->front().entries, std::vector<ContentDataEntry>{});
    EXPECT_EQ(result.imageArray, std::nullopt);
    EXPECT_EQ(result.value, "v");
}

TEST(ContentDataEntry, ContentTypesAreTheSevenExactIdentifiers)
{
    using Type = ContentDataEntry::ContentType;
    EXPECT_EQ(ContentDataEntry::contentType("public.image-url"), Type::imageURL);
    EXPECT_EQ(ContentDataEntry::contentType("public.image-collection"), Type::imageCollection);
    EXPECT_EQ(ContentDataEntry::contentType("PUBLIC.IMAGE"), std::nullopt);
    EXPECT_EQ(ContentDataEntry::typeIdentifier(Type::plainText), "public.plain-text");
    EXPECT_TRUE(ContentDataEntry("public.link", "", "", {}, "", false).hasContentType(Type::link));
    EXPECT_FALSE(ContentDataEntry("public.linked", "", "", {}, "", false).hasContentType(Type::link));
}
