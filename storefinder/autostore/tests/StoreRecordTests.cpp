#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "foundation/coding/Coding.h"
#include "storefinder/autostore/Store.h"
#include "storefinder/autostore/StoreImage.h"
#include "storefinder/autostore/StoreResponseError.h"
#include "storefinder/autostore/StoreSearchResponse.h"
#include "storefinder/core/LocalizedStrings.h"

using vendrel::autostore::Store;
using vendrel::autostore::StoreSearchResponse;

namespace {

const std::string kQuery
    = ".png?resize=2880:1612&output-format=jpg&output-quality=85&interpolation=progressive-bicubic";

} // namespace

TEST(StoreRecord, ImageAddressRuleAtConstructionOnly)
{
    const std::string host = vendrel::autostore::storeImageHost();
    EXPECT_EQ(host, vendrel::autostore::defaultStoreImageHost);
    EXPECT_EQ(Store("Centre", 1, 2, "R123").storeImageURLString(),
        "https://" + host + "/cmc/brastow/store/16_9/R123" + kQuery);
    EXPECT_EQ(Store("Centre", 1, 2, "R123", {}, {}, {}, {}, "https://elsewhere/x.jpg").storeImageURLString(),
        "https://elsewhere/x.jpg");
    EXPECT_FALSE(Store("Centre", 1, 2).storeImageURLString());

    // Read from JSON, a store number gives no address.
    auto read = foundation::coding::decode<Store>(
        R"({"storeName":"Centre","latitude":1,"longitude":2,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","storeNumber":"R123"})");
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value().storeNumber(), "R123");
    EXPECT_FALSE(read.value().storeImageURLString());
}

TEST(StoreRecord, StoreNumberIsOnePathSegment)
{
    struct Row {
        const char* number;
        const char* segment;
    };
    for (const Row& row : {
             Row{"R123", "R123"},
             Row{"../../admin?x=1#y", "..%2F..%2Fadmin%3Fx%3D1%23y"},
             Row{"..", "%2E%2E"},
             Row{"A B/é", "A%20B%2F%C3%A9"},
         }) {
        EXPECT_EQ(vendrel::autostore::storeImageURLString(row.number),
            "https://" + vendrel::autostore::storeImageHost() + "/cmc/brastow/store/16_9/" + row.segment + kQuery);
    }
}

TEST(StoreRecord, ImageHostIsASetting)
{
    vendrel::autostore::setStoreImageHost("127.0.0.1:8443");
    EXPECT_EQ(Store("S", 0, 0, "7").storeImageURLString(), "https://127.0.0.1:8443/cmc/brastow/store/16_9/7" + kQuery);
    vendrel::autostore::setStoreImageHost(std::string(vendrel::autostore::defaultStoreImageHost));
}

TEST(StoreRecord, JsonWritesOptionalsOnlyWhenPresent)
{
    Store bare("Centre", 48.5, -2.25);
    auto json = foundation::coding::encode(bare);
    ASSERT_TRUE(json.isSuccess());
    auto object = boost::json::parse(json.value()).as_object();
    std::vector<std::string> keys;
    for (const auto& member : object) {
        keys.emplace_back(member.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"storeName", "latitude", "longitude", "id"}));
    EXPECT_EQ(object.at("id").as_string(), bare.id().uuidString());

    Store full("Centre", 48.5, -2.25, "R9", "Paris", "FR", Store::AdditionalInfo{{"floor", "2"}}, "120 ft");
    full.setStoreImageURLString("https://img/1.png");
    auto written = foundation::coding::encode(full);
    ASSERT_TRUE(written.isSuccess());
    auto back = foundation::coding::decode<Store>(written.value());
    ASSERT_TRUE(back.isSuccess());
    EXPECT_EQ(back.value(), full);

    auto withNulls = foundation::coding::decode<Store>(
        R"({"storeName":"S","latitude":0,"longitude":0,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","city":null,"other":5})");
    ASSERT_TRUE(withNulls.isSuccess());
    EXPECT_FALSE(withNulls.value().city());
}

TEST(StoreRecord, JsonFailuresNameTheKey)
{
    const std::string id = R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")";
    struct Row {
        std::string json;
        const char* key;
    };
    for (const Row& row : {
             Row{R"({"latitude":0,"longitude":0,)" + id + "}", "storeName"},
             Row{R"({"storeName":"S","latitude":"0","longitude":0,)" + id + "}", "latitude"},
             Row{R"({"storeName":"S","latitude":0,)" + id + "}", "longitude"},
             Row{R"({"storeName":"S","latitude":0,"longitude":0,"id":"not-a-uuid"})", "id"},
             Row{R"({"storeName":"S","latitude":0,"longitude":0})", "id"},
             Row{R"({"storeName":"S","latitude":0,"longitude":0,)" + id + R"(,"additionalInfo":{"a":1}})",
                 "additionalInfo"},
             Row{R"({"storeName":"S","latitude":0,"longitude":0,)" + id + R"(,"country":7})", "country"},
         }) {
        auto result = foundation::coding::decode<Store>(row.json);
        ASSERT_TRUE(result.isFailure()) << row.json;
        EXPECT_NE(result.error().description().find(row.key), std::string::npos) << result.error().description();
    }
}

TEST(StoreRecord, IdentityMakesEquality)
{
    Store first("Centre", 1, 2, "R1");
    Store second("Centre", 1, 2, "R1");
    EXPECT_NE(first, second);
    Store copy = first;
    EXPECT_EQ(copy, first);
    copy.setCity("Lyon");
    EXPECT_NE(copy, first);
    EXPECT_NE((StoreSearchResponse{std::nullopt, first}), (StoreSearchResponse{std::nullopt, second}));
    EXPECT_EQ((StoreSearchResponse{std::vector<Store>{}, first}), (StoreSearchResponse{std::vector<Store>{}, first}));
    EXPECT_NE((StoreSearchResponse{std::vector<Store>{}, first}), (StoreSearchResponse{std::nullopt, first}));
}

TEST(StoreRecord, ErrorDescriptionsThroughTheStringTable)
{
    using vendrel::autostore::StoreResponseError;
    EXPECT_EQ(localizedDescription(StoreResponseError::noStoresFound), "No Store detected");
    EXPECT_EQ(
        localizedDescription(StoreResponseError::locationNotAuthorized), "This app does not have access to Location");
    vendrel::installStringTable({{"No Store detected", "Kein Geschäft gefunden"}});
    EXPECT_EQ(localizedDescription(StoreResponseError::noStoresFound), "Kein Geschäft gefunden");
    EXPECT_EQ(
        localizedDescription(StoreResponseError::locationNotAuthorized), "This app does not have access to Location");
    vendrel::installStringTable({});
}
