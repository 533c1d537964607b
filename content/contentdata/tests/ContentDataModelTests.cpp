#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "content/backend/Country.h"
#include "content/backend/QVXContentRequest.h"
#include "content/contentdata/ContentData.h"
#include "content/contentdata/ContentDataFile.h"
#include "content/contentdata/ContentEntityTagMap.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

std::string fixture(const std::string& name)
{
    std::ifstream file(std::string(VITRANE_TEST_FIXTURES) + "/" + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ContentDataEntry text(std::string identifier, std::string value = "", bool dynamic = false)
{
    return ContentDataEntry("public.plain-text", identifier, identifier, std::move(value), "", dynamic);
}

ContentDataDictionary dictionary(std::string identifier, std::vector<ContentDataEntry> entries,
    std::optional<std::vector<ContentDataDictionary>> children = std::nullopt)
{
    return ContentDataDictionary{
        std::nullopt, identifier, identifier, std::move(entries), std::move(children), std::nullopt};
}

std::optional<std::string> indexed(const ContentData& data, const std::string& key)
{
    const auto found = data.entriesByID.find(key);
    if (found == data.entriesByID.end())
        return std::nullopt;
    return found->second.value.value_or("");
}

// Whether the index entry of the key is one the dictionaries hold (not a copy of it).
bool heldByDictionaries(const ContentData& data, const std::string& key)
{
    const auto found = data.entriesByID.find(key);
    if (found == data.entriesByID.end())
        return false;
    bool held = false;
    for (const auto& top : data.contentDataDictionaries)
        top.forEachEntry([&](const ContentDataEntry& entry) { held = held || &entry == &found->second; });
    return held;
}

} // namespace

TEST(ContentData, ReadsDocumentsAndWritesThemBackEqual)
{
    EXPECT_TRUE(decode<ContentData>(fixture("entry_without_type.json")).isFailure());
    for (const char* bad : {"[]", "{}", R"({"contentData":null})", R"({"contentData":{}})"})
        EXPECT_TRUE(decode<ContentData>(bad).isFailure()) << bad;

    const auto empty = decode<ContentData>(R"({"contentData":[]})");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(empty.value(), ContentData());
    EXPECT_EQ(empty.value().config.flags, ConfigFlags{});
    const auto written = encode(empty.value()).value();
    EXPECT_EQ(written,
        R"({"contentData":[],"entriesByID":{},"offers":null,"tradeInDevices":null,)"
        R"("offerLookup":null,"defaultTradeInLookup":null,"config":{"flags":{"defaultToMonthlyOffers":)"
        R"(true,"showMonthlyAndInFullOfferSeparately":true,"showOfferGroupNames":true}}})");

    // A readable index is kept as stored, although the dictionaries hold more.
    const auto valid = decode<ContentData>(fixture("valid.json"));
    ASSERT_TRUE(valid.isSuccess()) << valid.error().description();
    EXPECT_EQ(valid.value().entriesByID.size(), 1u);
    EXPECT_EQ(indexed(valid.value(), "phone.name"), "Phone X");
    ASSERT_TRUE(valid.value().offerLookups);
    EXPECT_EQ(valid.value().offerLookups->at(0).capacity, "128GB");
    EXPECT_FALSE(valid.value().config.flags.defaultToMonthlyOffers);
    ASSERT_TRUE(valid.value().dictionary("phone.specs"));

    // An unreadable index is rebuilt from the dictionaries, an empty custom identifier being a key;
    // unreadable offer tables are absent.
    const auto rebuilt = decode<ContentData>(fixture("malformed_index.json"));
    ASSERT_TRUE(rebuilt.isSuccess()) << rebuilt.error().description();
    EXPECT_EQ(rebuilt.value().entriesByID, ContentData::entryIndex(rebuilt.value().contentDataDictionaries));
    EXPECT_EQ(indexed(rebuilt.value(), ""), "$999");
    EXPECT_FALSE(indexed(rebuilt.value(), "phone.price"));
    EXPECT_FALSE(rebuilt.value().offers || rebuilt.value().tradeInDevices);

    auto withoutIndex = boost::json::parse(fixture("valid.json")).as_object();
    withoutIndex.erase("entriesByID");
    const auto missing = decode<ContentData>(boost::json::serialize(withoutIndex));
    ASSERT_TRUE(missing.isSuccess());
    EXPECT_EQ(missing.value().entriesByID.size(), 4u);
    EXPECT_EQ(indexed(missing.value(), "weight"), "180 g");

    for (const auto* data : {&valid.value(), &rebuilt.value(), &missing.value()}) {
        const auto again = decode<ContentData>(encode(*data).value());
        ASSERT_TRUE(again.isSuccess());
        EXPECT_EQ(again.value(), *data);
    }
}

TEST(ContentData, IndexesLaterEntriesFreshAndKeepsExistingOnes)
{
    ContentData data;
    data.loadData({dictionary("a", {text("k", "first")}), dictionary("b", {text("k", "second")})});
    EXPECT_EQ(indexed(data, "k"), "second");

    data.addLocalData(dictionary("local", {text("k", "local"), text("new", "new")}));
    EXPECT_EQ(indexed(data, "k"), "second");
    EXPECT_EQ(indexed(data, "new"), "new");
    EXPECT_EQ(data.contentDataDictionaries.back().identifier, "local");

    // From a response: products, accessories, labels, then the local dictionaries; later wins.
    QVXContentResponse response;
    response.products = {dictionary("p", {text("k", "product"), text("label", "product")})};
    response.accessories = {dictionary("acc", {text("acc", "accessory")})};
    response.labelsDictionaries = std::vector{dictionary("labels", {text("label", "label")})};
    response.offerLookup = std::vector<OfferLookup>{{"A", "B", "C", "64GB"}};
    response.config.flags.showOfferGroupNames = false;
    const ContentData built(response, {dictionary("local", {text("k", "local")})});
    EXPECT_EQ(indexed(built, "k"), "local");
    EXPECT_EQ(indexed(built, "label"), "label");
    EXPECT_EQ(built.offerLookups, response.offerLookup);
    EXPECT_EQ(built.config, response.config);
    EXPECT_FALSE(built.offers);
    EXPECT_EQ(built.contentDataDictionaries.size(), 4u);
}

TEST(ContentData, RemovingLocalDataKeepsKeysOtherDictionariesHold)
{
    QVXContentResponse response;
    response.products = {dictionary("p", {text("shared", "back end"), text("own", "back end")})};
    ContentData data(response, {dictionary("local", {text("shared", "local"), text("only", "local")})});
    ASSERT_EQ(indexed(data, "shared"), "local");

    data.removeLocalData(dictionary("local", {}));
    EXPECT_EQ(indexed(data, "shared"), "back end");
    EXPECT_FALSE(indexed(data, "only"));
    EXPECT_EQ(indexed(data, "own"), "back end");
    EXPECT_EQ(data.contentDataDictionaries.size(), 1u);

    // A replaced local dictionary without the shared key leaves the back end's entry bound.
    data.addLocalData(dictionary("local", {text("shared", "local")}));
    data.addLocalData(dictionary("local", {text("other", "local 2")}));
    EXPECT_EQ(indexed(data, "shared"), "back end");
    EXPECT_EQ(indexed(data, "other"), "local 2");
    EXPECT_EQ(data.contentDataDictionaries.size(), 2u);

    // Unknown identifiers change nothing; two dictionaries of one identifier both go.
    const auto before = data;
    data.removeLocalData(dictionary("nobody", {}));
    EXPECT_EQ(data, before);
    data.contentDataDictionaries.push_back(dictionary("local", {text("late", "late")}));
    data.removeLocalData(dictionary("local", {}));
    EXPECT_EQ(data.contentDataDictionaries.size(), 1u);
    EXPECT_FALSE(indexed(data, "other"));
}

TEST(ContentData, TheIndexHoldsTheDictionariesEntriesAndChangesApartFromThem)
{
    auto list = ContentDataEntry("public.collection", "list", "list", std::nullopt, "", false);
    list.collection = std::vector{text("list.item", "item")};
    ContentData data;
    data.loadData({dictionary("a", {text("k", "first"), list}, std::vector{dictionary("a.b", {text("deep", "d")})}),
        dictionary("b", {text("k", "second")})});
    for (const char* key : {"k", "list", "list.item", "deep"})
        EXPECT_TRUE(heldByDictionaries(data, key)) << key;
    EXPECT_EQ(&std::as_const(data.entriesByID).at("k"), &data.contentDataDictionaries[1].entries->front());

    // A change through the index changes neither the dictionaries nor a copy, and the reverse.
    const auto before = data;
    data.entriesByID.at("k").value = "changed";
    data.entriesByID["added"] = text("added", "new");
    EXPECT_EQ(indexed(data, "k"), "changed");
    EXPECT_EQ(data.contentDataDictionaries[1].entries->front().value, "second");
    EXPECT_EQ(indexed(before, "k"), "second");
    EXPECT_FALSE(indexed(before, "added"));
    data.contentDataDictionaries.edit(0).entries->front().value = "edited";
    EXPECT_EQ(data.contentDataDictionaries[0].entries->front().value, "edited");
    EXPECT_EQ(before.contentDataDictionaries[0].entries->front().value, "first");
    EXPECT_EQ(indexed(data, "list.item"), "item");
    EXPECT_EQ(before, ContentData(before));

    // Entries outlive the dictionaries they were found in; an index entry changed twice is
    // changed in place the second time.
    auto index = before.entriesByID;
    auto kept = before;
    kept.contentDataDictionaries.clear();
    kept.loadData({});
    EXPECT_EQ(kept.entriesByID, before.entriesByID);
    index.at("deep").value = "once";
    const auto* changed = &std::as_const(index).at("deep");
    index.at("deep").value = "twice";
    EXPECT_EQ(&std::as_const(index).at("deep"), changed);
    EXPECT_EQ(indexed(before, "deep"), "d");

    // Removing dynamic entries keeps, or takes again, the new dictionaries' entries.
    data = before;
    data.addLocalData(dictionary("live", {text("l", "", true), text("other", "o")}));
    data.removeDynamicEntries();
    for (const char* key : {"k", "deep", "other"})
        EXPECT_TRUE(heldByDictionaries(data, key)) << key;
    EXPECT_FALSE(indexed(data, "l"));
}

TEST(ContentData, FindsDictionariesThroughIdentifierPrefixes)
{
    const auto abc = dictionary("A.B.C", {});
    const auto stray = dictionary("X", {});
    ContentData data;
    data.loadData({dictionary("A", {}, std::vector{dictionary("A.B", {}, std::vector{abc}), stray}),
        dictionary("", {}, std::vector{dictionary("Y", {})}), dictionary("A.B.C", {text("second")})});
    const std::pair<const char*, std::optional<ContentDataDictionary>> cases[] = {
        {"A.B.C", abc}, // the earlier top-level match wins
        {"X", std::nullopt}, // does not begin with its parent's identifier
        {"Y", dictionary("Y", {})}, // under "" everything is searched
        {"A.B.D", std::nullopt},
        {"", dictionary("", {}, std::vector{dictionary("Y", {})})},
    };
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(data.dictionary(identifier), expected) << identifier;
    EXPECT_FALSE(ContentData().dictionary("A"));
}

TEST(ContentData, RemovesDynamicEntries)
{
    auto collection = ContentDataEntry("public.collection", "c", "c", std::nullopt, "", false);
    collection.collection = std::vector{text("c.item1", "kept"), text("c.item2", "live", true)};
    auto images = ContentDataEntry("public.image-collection", "i", "i", std::nullopt, "", false);
    images.imageArray = std::vector{text("i.1", "kept"), text("i.2", "live", true)};
    auto oddCase = ContentDataEntry("public.Collection", "o", "o", std::nullopt, "", false);
    oddCase.collection = std::vector{text("o.1", "live", true)};
    auto custom = text("d", "live", true);
    custom.customIdentifier = "custom";

    ContentData data;
    data.loadData({dictionary("live", {text("l1", "", true), text("l2", "", true)}),
        dictionary("mixed", {collection, images, oddCase, custom, text("plain")})});
    data.removeDynamicEntries();

    ASSERT_EQ(data.contentDataDictionaries.size(), 2u);
    EXPECT_EQ(data.contentDataDictionaries[0].entries, std::vector<ContentDataEntry>{});
    for (const char* gone : {"l1", "l2", "c.item2", "custom"})
        EXPECT_FALSE(indexed(data, gone)) << gone;
    const auto& kept = *data.contentDataDictionaries[1].entries;
    EXPECT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].collection->size(), 1u);
    EXPECT_EQ(data.entriesByID.at("c").collection->size(), 1u);
    EXPECT_EQ(kept[1].imageArray->size(), 1u);
    EXPECT_EQ(data.entriesByID.at("i").imageArray->size(), 2u);
    EXPECT_EQ(data.entriesByID.at("o").collection->size(), 1u);
    const auto once = data;
    data.removeDynamicEntries();
    EXPECT_EQ(data, once);

    ContentData still;
    still.loadData({dictionary("A", {text("a")}, std::vector{dictionary("A.B", {text("b")})})});
    const auto copy = still;
    still.removeDynamicEntries();
    EXPECT_EQ(still, copy);
    ContentData nothing;
    nothing.removeDynamicEntries();
    EXPECT_EQ(nothing, ContentData());
}

TEST(ContentEntityTagMap, KeysByTwoCharacterGeoAndProjectSelection)
{
    const auto request = [](std::vector<std::string> geo, std::vector<std::string> products = {"a", "b"}) {
        QVXContentRequest r;
        r.geo = std::move(geo);
        r.quelm = QVXContentRequestQuelm{7, std::move(products)};
        return r;
    };
    ContentEntityTagMap map;
    const std::pair<std::vector<std::string>, bool> geos[] = {
        {{"US"}, true}, {{"12"}, true}, {{"E\u0301S"}, true}, // a letter with a combining mark is one character
        {{"USA"}, false}, {{"U"}, false}, {{}, false}, {{"USA", "US"}, false}, // only the first code counts
    };
    for (const auto& [geo, keyed] : geos) {
        map.setETag("tag", request(geo));
        EXPECT_EQ(map.eTag(request(geo)), keyed ? std::optional<std::string>("tag") : std::nullopt)
            << (geo.empty() ? "none" : geo[0]);
    }
    map.setETag("second", request({"US"}));
    EXPECT_EQ(map.eTag(request({"US"})), "second");
    EXPECT_FALSE(map.eTag(request({"US"}, {"b", "a"})));
    map.removeETag(request({"US"}, {"b", "a"}));
    map.removeETag(request({"US"}));
    EXPECT_FALSE(map.eTag(request({"US"})));
    EXPECT_EQ(map.eTag(request({"12"})), "tag");
}

TEST(Country, SharedConstants)
{
    static_assert(std::is_same_v<decltype(Country::empty()), Country>);
    static_assert(std::is_same_v<decltype(Country::unitedStates()), Country>);
    EXPECT_EQ(Country::unitedStates(), (Country{"USA!", "US", "USA", std::nullopt, std::nullopt}));
    EXPECT_NE(Country::unitedStates(), (Country{"United States", "US", "US", std::nullopt, std::nullopt}));
    const auto& us = Country::unitedStates();
    EXPECT_EQ(us.countryName, "United States");
    EXPECT_EQ(us.locales, std::vector<std::string>{"en_US"});
    EXPECT_EQ(us.defaultLocale, "en_US");
    const auto& empty = Country::empty();
    EXPECT_TRUE(empty.countryName.empty() && empty.countryCode2L.empty() && empty.countryCode3L.empty());
    EXPECT_EQ(empty.locales, std::vector<std::string>{});
    EXPECT_EQ(empty.defaultLocale, "");
}

namespace {

foundation::Result<ContentData, foundation::coding::CodingError> decodedByTable(std::string_view text)
{
    return foundation::coding::decode<ContentData>(text, {.dates = foundation::coding::DateStrategy::iso8601});
}

// The file reader gives what the coding table gives: the same value, or the same error.
void expectSameAsTable(const std::string& text)
{
    const auto read = decodeContentData(text);
    const auto decoded = decodedByTable(text);
    ASSERT_EQ(read.isSuccess(), decoded.isSuccess()) << text;
    if (read.isSuccess())
        EXPECT_EQ(read.value(), decoded.value()) << text;
    else
        EXPECT_EQ(read.error().description(), decoded.error().description()) << text;
    // Handed over in pieces, as a file is read: a reading that ends gives the same value, and one
    // that does not leaves the text to the whole reading.
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, text.size() + 1}) {
        ContentDataStreamDecoder stream;
        bool writing = true;
        for (std::size_t at = 0; writing && at < text.size(); at += pieceSize)
            writing = stream.write(std::string_view(text).substr(at, pieceSize));
        const auto streamed = writing ? stream.finish() : std::nullopt;
        if (streamed) {
            ASSERT_TRUE(decoded.isSuccess()) << pieceSize << ": " << text;
            EXPECT_EQ(*streamed, decoded.value()) << pieceSize << ": " << text;
        }
    }
}

// Whether the text is read in pieces to its end, without the whole reading.
bool readsInPieces(const std::string& text)
{
    ContentDataStreamDecoder stream;
    return stream.write(text) && stream.finish().has_value();
}

const std::string fileEntryA = R"({"type":"public.plain-text","identifier":"a","title":"A","value":"one"})";
const std::string fileEntryB = R"({"type":"public.image","identifier":"b","title":"B","value":"b.png","width":3})";
const std::string fileDictionaries = R"("contentData":[{"title":"T","identifier":"t","entries":[)" + fileEntryA + ","
    + fileEntryB + "]}]";

} // namespace

TEST(ContentDataFile, ReadsEveryDocumentAsTheCodingTableDoes)
{
    const std::vector<std::string> documents = {
        fixture("valid.json"),
        fixture("malformed_index.json"),
        fixture("entry_without_type.json"),
        // Not a document, or not JSON.
        "",
        "[]",
        "{}",
        R"({"contentData":null})",
        R"({"contentData":[]} [])",
        "{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryA,
        // No index, a null one, one of another kind: built from the dictionaries.
        "{" + fileDictionaries + "}",
        "{" + fileDictionaries + R"(,"entriesByID":null})",
        "{" + fileDictionaries + R"(,"entriesByID":[1,2]})",
        // An empty index stays empty; a stored one is kept as stored, keys out of order included.
        "{" + fileDictionaries + R"(,"entriesByID":{}})",
        "{" + fileDictionaries + R"(,"entriesByID":{"b":)" + fileEntryB + R"(,"a":)" + fileEntryA + "}}",
        "{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryA + R"(,"c":)" + fileEntryB + R"(,"d":)"
            + fileEntryA + R"(,"b":)" + fileEntryB + R"(,"d":)" + fileEntryB + R"(,"e":)" + fileEntryA + "}}",
        R"({"entriesByID":{"z":)" + fileEntryA + "}," + fileDictionaries + R"(,"config":{"flags":{}}})",
        // An index member that does not read (a number, a text, a list, an entry without a
        // type): the index is built again.
        "{" + fileDictionaries + R"(,"entriesByID":{"a":5}})",
        "{" + fileDictionaries + R"(,"entriesByID":{"a":"text"}})",
        "{" + fileDictionaries + R"(,"entriesByID":{"a":[]}})",
        "{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryA + R"(,"b":{"identifier":"b"}}})",
        // The last member of a repeated key wins, in the index and in the document.
        "{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryA + R"(,"a":)" + fileEntryB + "}}",
        "{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryA + R"(},"entriesByID":null})",
        "{" + fileDictionaries + R"(,"entriesByID":null,"entriesByID":{"b":)" + fileEntryB + "}}",
        // Escaped keys read as their text.
        "{" + fileDictionaries + R"(,"entriesBy\u0049D":{"\u0061":)" + fileEntryA + "}}",
        // Dictionaries at every depth, their lists before or after their children, collections
        // inside entries, lists that are null, empty or of another kind, image arrays.
        R"({"contentData":[{"title":"T","identifier":"t","dictionaries":[{"title":"C","identifier":"t.c",)"
        R"("entries":[)" + fileEntryB + R"(],"dictionaries":[{"title":"G","identifier":"t.c.g","entries":[)" + fileEntryA
            + R"(]}]},{"title":"D","identifier":"t.d","entries":null,"imageArray":[)" + fileEntryB
            + R"(]}],"entries":[{"type":"public.collection","identifier":"list","collection":[)"
            + R"({"type":"public.collection","identifier":"item","collectionItemEntries":[)" + fileEntryA
            + R"(]}]}]},{"title":"E","identifier":"e","entries":[]},{"title":"F","identifier":"f","entries":{}}]})",
        "{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryB + "}}",
        // A dictionary list entry that does not read, a dictionary that does not, repeated lists.
        R"({"contentData":[{"title":"T","identifier":"t","entries":[{"identifier":"x"}]}]})",
        R"({"contentData":[{"identifier":"t","entries":[)" + fileEntryA + "]}]}",
        R"({"contentData":[{"title":"T","identifier":"t","entries":[)" + fileEntryA + R"(],"entries":[]}]})",
        R"({"contentData":[{"title":"T","identifier":"t","entries":[],"entries":[)" + fileEntryA + "]}]}",
        R"({"contentData":[],"contentData":[{"title":"T","identifier":"t","entries":[)" + fileEntryA + "]}]}",
        R"({"contentData":[{"title":"T","identifier":"t","dictionaries":[{"title":"C","identifier":"c","entries":[)"
            + fileEntryA + R"(]}],"dictionaries":[]}]})",
        R"({"contentData":[5,{"title":"T","identifier":"t","entries":[)" + fileEntryA + "]}]}",
        // Numbers elsewhere in the document read as the ordinary parse reads them.
        "{" + fileDictionaries
            + R"(,"entriesByID":{},"offers":[{"identifier":"o","price":1e400,"fraction":0.1}],)"
              R"("config":{"flags":{"defaultToMonthlyOffers":false}}})",
    };
    for (const auto& document : documents)
        expectSameAsTable(document);
}

TEST(ContentDataFile, ReadsEveryKindOfEntryAsTheCodingTableDoes)
{
    // Entries of texts, numbers, booleans and nulls are read without building their values; these
    // are the cases where such reading could part from the table's, in a list and in the index.
    const std::vector<std::string> entries = {
        R"({"type":"t","title":null,"identifier":null,"source":null,"value":null,"customIdentifier":null,)"
        R"("poster":null,"accessibilityText":null,"imageClass":null,"collectionItemBinding":null,"dynamic":null,)"
        R"("width":null,"height":null})",
        R"({"type":"t","title":"T","identifier":"i","source":"s","value":"v","customIdentifier":"c","poster":"p",)"
        R"("accessibilityText":"a","imageClass":"k","collectionItemBinding":"b","dynamic":true,"width":-4,"height":0})",
        R"({"title":"no type"})",
        R"({"type":5})",
        R"({"type":null})",
        "{}",
        R"({"type":"t","title":5})",
        R"({"type":"t","identifier":false})",
        R"({"type":"t","dynamic":"yes"})",
        R"({"type":"t","dynamic":0})",
        R"({"type":"t","value":true})",
        R"({"type":"t","poster":7})",
        R"({"type":"t","width":1.5})",
        R"({"type":"t","width":3.0})",
        R"({"type":"t","height":18446744073709551615})",
        R"({"type":"t","width":"3"})",
        R"({"type":"t","value":"a","value":"b"})",
        R"({"type":"t","type":"u"})",
        R"({"type":"t","extra":1,"more":null,"flag":true,"text":"x"})",
        R"({"meta":{"x":[1,{"y":null}]},"type":"t","value":"v"})",
        R"({"type":"t","list":[],"value":"v"})",
        R"({"type":"t","stringsArray":["a","b"],"value":"v","width":2})",
        R"({"type":"t","imageArray":null})",
        R"({"type":"t","collection":5})",
        R"({"type":"t","stringsArray":"x"})",
        R"({"type":"public.collection","identifier":"c","collection":[{"type":"t","value":"in"}],"value":"after"})",
        R"({"t\u0079pe":"t","v\u0061lue":"line\nbreak \u00e9 \ud83d\ude00","ti\u0074le":"\"quoted\""})",
        R"({"type":"t","value":""})",
    };
    for (const auto& entry : entries) {
        expectSameAsTable(R"({"contentData":[{"title":"T","identifier":"t","entries":[)" + fileEntryA + "," + entry
            + "," + fileEntryB + "]}]}");
        expectSameAsTable("{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryA + R"(,"e":)" + entry
            + R"(,"f":)" + fileEntryB + "}}");
    }
}

TEST(ContentDataFile, KeepsTheStoredIndexAndReadsBackWhatIsWritten)
{
    const auto text = "{" + fileDictionaries + R"(,"entriesByID":{"a":)" + fileEntryB + R"(,"c":)" + fileEntryA + "}}";
    const auto read = decodeContentData(text);
    ASSERT_TRUE(read.isSuccess()) << read.error().description();
    ASSERT_EQ(read.value().entriesByID.size(), 2u);
    EXPECT_EQ(read.value().entriesByID.at("a").value, "b.png");
    EXPECT_EQ(read.value().entriesByID.at("a").width, 3);
    EXPECT_EQ(read.value().entriesByID.at("c").value, "one");
    ASSERT_TRUE(read.value().contentDataDictionaries.at(0).entries);
    EXPECT_EQ(read.value().contentDataDictionaries.at(0).entries->size(), 2u);

    // An index member nested deeper than the reader accepts fails as the table's reading does.
    std::string deep = "{" + fileDictionaries + R"(,"entriesByID":{"a":)";
    for (int level = 0; level < 600; ++level)
        deep += "[";
    expectSameAsTable(deep);

    const auto written = foundation::coding::encode(read.value(), {.prettyPrinted = true, .sortedKeys = true});
    ASSERT_TRUE(written.isSuccess());
    const auto again = decodeContentData(written.value());
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value(), read.value());
    // A stored entry equal to one of the dictionaries' is read as that one, by either reading,
    // whichever comes first in the text; the others stay as stored.
    const auto own = R"({"type":"public.plain-text","identifier":"x","value":"own"})";
    const auto storedIndex = R"("entriesByID":{"a":)" + fileEntryB + R"(,"c":)" + fileEntryA + R"(,"x":)" + own + "}";
    for (const auto& document :
        {"{" + fileDictionaries + "," + storedIndex + "}", "{" + storedIndex + "," + fileDictionaries + "}"}) {
        for (const auto& stored : {decodeContentData(document), foundation::coding::decode<ContentData>(document)}) {
            ASSERT_TRUE(stored.isSuccess());
            EXPECT_TRUE(heldByDictionaries(stored.value(), "a") && heldByDictionaries(stored.value(), "c"));
            EXPECT_FALSE(heldByDictionaries(stored.value(), "x"));
            EXPECT_EQ(indexed(stored.value(), "x"), "own");
        }
    }

    // What the program writes, and documents without an index, are read in pieces (the whole
    // reading is left for what only it can tell).
    EXPECT_TRUE(readsInPieces(written.value()));
    EXPECT_TRUE(readsInPieces(fixture("valid.json")));
    EXPECT_TRUE(readsInPieces("{" + fileDictionaries + "}"));
    EXPECT_FALSE(readsInPieces(R"({"contentData":[{"title":"T","identifier":"t","entries":[{"identifier":"x"}]}]})"));
}
