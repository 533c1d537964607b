#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>

#include "content/backend/QVXContentResponse.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;
using Answer = std::vector<QVXContentResponse>;

namespace {

constexpr const char* monthlyPlan
    = R"({"offerId":"o","displayPrice":"$1","price":1,"order":0,"groupOrder":0,"groupName":"g"})";

std::string offerSet(const std::string& tradeIn)
{
    return R"({"name":"n","withNoTradeIn":{"payMonthly":[)" + std::string(monthlyPlan)
        + R"(],"payInFull":[]},"withTradeIn":)" + tradeIn + "}";
}

QVXContentResponse read(const std::string& json)
{
    const auto result = decode<QVXContentResponse>(json);
    EXPECT_TRUE(result.isSuccess()) << json << ": " << (result.isFailure() ? result.error().description() : "");
    return result.isSuccess() ? result.value() : QVXContentResponse{};
}

} // namespace

TEST(QVXContentResponse, AnEmptyObjectReadsWithEmptyListsAbsentOffersAndTrueFlags)
{
    const auto response = read("{}");
    EXPECT_EQ(response.locale, "");
    EXPECT_TRUE(response.accessories.empty() && response.products.empty());
    EXPECT_EQ(response.accessories3PP, std::vector<ContentDataDictionary>{});
    EXPECT_EQ(response.labelsDictionaries, std::vector<ContentDataDictionary>{});
    EXPECT_FALSE(response.offers || response.tradeInDevices || response.offerLookup || response.defaultTradeInLookup
        || response.assetArchives || response.eTag);
    EXPECT_EQ(response.config, GeoConfiguration{});
    EXPECT_TRUE(response.config.flags.defaultToMonthlyOffers && response.config.flags.showOfferGroupNames
        && response.config.flags.showMonthlyAndInFullOfferSeparately);
    EXPECT_EQ(read(R"({"accessories3PP":null,"locale":null,"products":null})").accessories3PP,
        std::vector<ContentDataDictionary>{});
}

TEST(QVXContentResponse, OneBadElementDropsItsOfferListWhileContentListsFailTheResponse)
{
    const auto response = read(R"({"locale":"en_US","products":[{"title":"p","identifier":"p"}],"offers":[)"
        + offerSet("[]") + R"(,{"name":"no offer without trade-in"}],"tradeInDevices":[{"tradeInId":"t",
        "maxValue":5,"displayMaxValue":"$5","order":2}],"assetArchives":[{"fileName":"f","cdnUrl":"u"}]})");
    EXPECT_EQ(response.offers, std::nullopt);
    EXPECT_EQ(response.assetArchives, std::nullopt);
    EXPECT_EQ(response.locale, "en_US");
    ASSERT_EQ(response.products.size(), 1u);
    ASSERT_TRUE(response.tradeInDevices);
    EXPECT_EQ(response.tradeInDevices->front().order, 2);

    const char* failing[] = {
        R"({"locale":5})",
        R"({"products":{}})",
        R"({"accessories":[{"title":"no identifier"}]})",
        R"({"accessories3PP":[1]})",
        R"({"labels":null})",
        R"({"labels":"text"})",
        R"({"labels":[{"type":"t","title":5}]})",
        R"({"labels":[{"type":"t","dynamic":1,"collection":[{}]}]})",
        R"({"labels":[{"type":"t"},{"type":"t","collection":[{"type":[]},{}]}]})",
    };
    for (const auto* json : failing) {
        EXPECT_TRUE(decode<QVXContentResponse>(json).isFailure()) << json;
        const auto answer = std::string("[{},") + json + "]";
        EXPECT_TRUE(decode<Answer>(answer).isFailure()) << answer;
    }
    EXPECT_EQ(decode<Answer>("[{},{}]").value().size(), 2u);
}

TEST(QVXContentResponse, LabelsAreEntriesOrFallBackToDictionariesWhenAKeyIsMissing)
{
    struct Case {
        const char* json;
        std::optional<std::vector<std::string>> dictionaryIdentifiers;
    };
    const Case cases[] = {
        // Entries: one dictionary named "labels"; "labelsDictionaries" is then not read.
        {R"({"labels":[{"type":"t","identifier":"a"}],"labelsDictionaries":[{"title":"x","identifier":"x"}]})",
            std::vector<std::string>{"labels"}},
        // No "labels": the dictionaries of "labelsDictionaries" (none, or a bad list: absent).
        {R"({"labelsDictionaries":[{"title":"x","identifier":"x"}]})", std::vector<std::string>{"x"}},
        {R"({"labelsDictionaries":null})", std::vector<std::string>{}},
        {R"({"labelsDictionaries":[{"title":"x"}]})", std::nullopt},
        // Elements shaped as dictionaries lack the entry's type: read as dictionaries.
        {R"({"labels":[{"title":"d","identifier":"d","entries":[]}]})", std::vector<std::string>{"d"}},
        {R"({"labels":[{"title":5,"identifier":"d"}]})", std::nullopt},
        {R"({"labels":[{"type":"t","collection":[{"title":"no type"}]}]})", std::nullopt},
        // Taken in field order, a nested entry's missing type comes before a later element's
        // wrong title and a wrong title listed before it in the object.
        {R"({"labels":[{"type":"t","collection":[{"title":5}]},{"type":"t","title":5}]})", std::nullopt},
        {R"({"labels":[{"title":"x","collection":[{"type":"t"}],"type":"t","imageArray":[{"title":5}]}]})",
            std::nullopt},
    };
    for (const auto& c : cases) {
        const auto response = read(c.json);
        std::optional<std::vector<std::string>> identifiers;
        if (response.labelsDictionaries) {
            identifiers.emplace();
            for (const auto& dictionary : *response.labelsDictionaries)
                identifiers->push_back(dictionary.identifier);
        }
        EXPECT_EQ(identifiers, c.dictionaryIdentifiers) << c.json;
    }

    const auto labels = read(R"({"labels":[{"type":"t","identifier":"a"},{"type":"t","identifier":"b"}]})");
    const auto& dictionary = labels.labelsDictionaries->front();
    EXPECT_EQ(dictionary.value, "labels");
    EXPECT_EQ(dictionary.title, "labels");
    EXPECT_EQ(dictionary.dictionaries, std::vector<ContentDataDictionary>{});
    EXPECT_EQ(dictionary.imageArray, std::nullopt);
    EXPECT_EQ(dictionary.entries->size(), 2u);
}

TEST(QVXContentResponse, IsWrittenWithNullsAndLabelDictionariesAndReadsBackEqual)
{
    auto response = read(R"({"locale":"de_DE","labels":[{"type":"t","identifier":"a"}],"offers":[)" + offerSet("[]")
        + R"(],"config":{"flags":{"showOfferGroupNames":false}}})");
    EXPECT_FALSE(response.config.flags.showOfferGroupNames);
    EXPECT_TRUE(response.config.flags.defaultToMonthlyOffers);
    response.accessories3PP.reset();
    response.eTag = "\"etag\"";

    const auto text = encode(response).value();
    const auto json = boost::json::parse(text).as_object();
    std::vector<std::string> keys;
    for (const auto& member : json)
        keys.emplace_back(member.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"locale", "accessories", "products", "labelsDictionaries", "accessories3PP", "offers",
            "tradeInDevices", "offerLookup", "defaultTradeInLookup", "assetArchives", "config"}));
    EXPECT_TRUE(json.at("accessories3PP").is_null() && json.at("tradeInDevices").is_null());

    auto back = read(text);
    EXPECT_EQ(back.labelsDictionaries, response.labelsDictionaries);
    EXPECT_EQ(back.accessories3PP, std::vector<ContentDataDictionary>{});
    back.accessories3PP.reset();
    back.eTag = response.eTag;
    EXPECT_EQ(back, response);

    // A config that is not an object keeps every flag true.
    EXPECT_EQ(read(R"({"config":"on"})").config, GeoConfiguration{});
    EXPECT_EQ(read(R"({"config":{"flags":[]}})").config, GeoConfiguration{});
}

TEST(QVXContentResponse, AStoredAnswerReadsBackEqual)
{
    // Responses as the service hands them on: stamped with the entity tag of their HTTP answer,
    // with label dictionaries or third-party accessories left absent.
    auto stamped = read(R"({"locale":"en_US","labels":[{"type":"t","identifier":"a"}]})");
    stamped.eTag = "\"v1\"";
    auto badLabels = read(R"({"locale":"fr_FR","labelsDictionaries":[{"title":7}]})");
    ASSERT_FALSE(badLabels.labelsDictionaries);
    badLabels.eTag = "";
    QVXContentResponse noThirdParty;
    noThirdParty.accessories3PP.reset();
    const Answer answer{stamped, badLabels, noThirdParty};

    const auto file = std::filesystem::path(testing::TempDir()) / "stored-answer-data.json";
    std::ofstream(file, std::ios::binary) << encode(answer).value();
    std::ifstream stored(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    const auto back = decode<Answer>(text);
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value(), answer);

    // Content still tells responses apart: labels present against none, another locale.
    auto other = stamped;
    other.labelsDictionaries.emplace();
    EXPECT_NE(other, stamped);
    other = stamped;
    other.locale = "en_GB";
    EXPECT_NE(other, stamped);
    EXPECT_EQ(noThirdParty, QVXContentResponse{});
}
