#include <gtest/gtest.h>

#include <algorithm>

#include "content/dataservices/Store.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;

namespace {

std::string storeText(const std::string& skippedKey, const std::string& distance = "2.5")
{
    const std::pair<std::string, std::string> keys[] = {
        {"storeName", R"("Downtown")"},
        {"storeNumber", R"("S039")"},
        {"latitude", "37.5"},
        {"longitude", "-122.25"},
        {"timezone", R"("America/Los_Angeles")"},
        {"city", R"({"cityName":"Harrowmere"})"},
        {"country", R"({"countryName":"United States","countryCode2L":"US","countryCode3L":"USA"})"},
        {"region", R"({"regionName":"West","regionCode":"W"})"},
        {"distance", distance},
        {"storeHourExist", "true"},
        {"defaultLocale", R"("en_US")"},
        {"supportedLocales", R"(["en_US","es_US"])"},
    };
    std::string text = "{";
    for (const auto& [key, value] : keys) {
        if (key == skippedKey)
            continue;
        text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
    }
    return text + "}";
}

Store storeNamed(std::string number, std::string name)
{
    Store store = Store::empty();
    store.storeNumber = std::move(number);
    store.storeName = std::move(name);
    return store;
}

bool sameEveryField(const Store& a, const Store& b)
{
    return a.storeName == b.storeName && a.storeNumber == b.storeNumber && a.latitude == b.latitude
        && a.longitude == b.longitude && a.timezone == b.timezone && a.city == b.city && a.country == b.country
        && a.country.countryName == b.country.countryName && a.country.locales == b.country.locales
        && a.country.defaultLocale == b.country.defaultLocale && a.region == b.region && a.distance == b.distance
        && a.storeHourExist == b.storeHourExist && a.defaultLocale == b.defaultLocale
        && a.supportedLocales == b.supportedLocales;
}

TEST(Store, EveryKeyIsRequired)
{
    const auto full = foundation::coding::decode<Store>(storeText(""));
    ASSERT_TRUE(full.isSuccess()) << full.error().description();
    EXPECT_EQ(full.value().storeNumber, "S039");
    EXPECT_EQ(full.value().city.cityName, "Harrowmere");
    EXPECT_EQ(full.value().region.regionCode, "W");
    EXPECT_EQ(full.value().distance, 2.5);
    EXPECT_EQ(full.value().supportedLocales, (std::vector<std::string>{"en_US", "es_US"}));

    for (const auto* key : {"storeName", "storeNumber", "latitude", "longitude", "timezone", "city", "country",
             "region", "distance", "storeHourExist", "defaultLocale", "supportedLocales"})
        EXPECT_TRUE(foundation::coding::decode<Store>(storeText(key)).isFailure()) << key;
    EXPECT_TRUE(foundation::coding::decode<Store>(storeText("", "null")).isFailure());
    EXPECT_TRUE(foundation::coding::decode<Store>(storeText("", R"("2.5")")).isFailure());

    auto withCity = [](const std::string& city, const std::string& region) {
        auto text = storeText("city");
        text.pop_back();
        return text + R"(,"city":)" + city + R"(,"region":)" + region + "}";
    };
    EXPECT_TRUE(
        foundation::coding::decode<Store>(withCity(R"({"cityName":"A"})", R"({"regionName":"W","regionCode":"W"})"))
            .isSuccess());
    EXPECT_TRUE(
        foundation::coding::decode<Store>(withCity("{}", R"({"regionName":"W","regionCode":"W"})")).isFailure());
    EXPECT_TRUE(
        foundation::coding::decode<Store>(withCity(R"({"cityName":"A"})", R"({"regionName":"W"})")).isFailure());
    // One bad store fails the list.
    EXPECT_TRUE(foundation::coding::decode<std::vector<Store>>("[" + storeText("") + "," + storeText("timezone") + "]")
                    .isFailure());
}

TEST(Store, EmptyStoreWritesTwelveKeysAndReadsBackEqual)
{
    const auto text = foundation::coding::encode(Store::empty()).value();
    EXPECT_EQ(text,
        R"({"storeName":"","storeNumber":"","latitude":0,"longitude":0,"timezone":"","city":{"cityName":""},)"
        R"("country":{"countryName":"United States","countryCode2L":"US","countryCode3L":"USA","locales":["en_US"],)"
        R"("defaultLocale":"en_US"},"region":{"regionName":"","regionCode":""},"distance":0,"storeHourExist":false,)"
        R"("defaultLocale":"en_US","supportedLocales":["en_US"]})");
    const auto back = foundation::coding::decode<Store>(text);
    ASSERT_TRUE(back.isSuccess()) << back.error().description();
    EXPECT_TRUE(sameEveryField(back.value(), Store::empty()));

    const auto full = foundation::coding::decode<Store>(storeText("")).value();
    const auto again = foundation::coding::decode<Store>(foundation::coding::encode(full).value()).value();
    EXPECT_TRUE(sameEveryField(again, full));
}

TEST(Store, IdentityIsTheNumberAndOrderIsByDisplayNameWithNumbers)
{
    EXPECT_EQ(storeNamed("S1", "A"), storeNamed("S1", "B"));
    EXPECT_EQ(std::hash<Store>{}(storeNamed("S1", "A")), std::hash<Store>{}(storeNamed("S1", "B")));
    EXPECT_NE(storeNamed("S1", "A"), storeNamed("S2", "A"));

    EXPECT_EQ(storeNamed("S039", "Downtown").displayName(), "S039 Downtown");
    EXPECT_EQ(storeNamed("S7", "").displayName(), "S7 ");

    std::vector<Store> stores{storeNamed("R10", "Mall"), storeNamed("R9", "Mall"), storeNamed("A1", "Mall")};
    std::sort(stores.begin(), stores.end());
    EXPECT_EQ(stores[0].storeNumber, "A1");
    EXPECT_EQ(stores[1].storeNumber, "R9");
    EXPECT_EQ(stores[2].storeNumber, "R10");
    EXPECT_TRUE(storeNamed("R10", "Mall") > storeNamed("R9", "Mall"));
    EXPECT_TRUE(storeNamed("R9", "Mall") <= storeNamed("R9", "Mall"));
}

TEST(Store, DefaultStoreStartsEmptyAndIsReplacedAsACopy)
{
    EXPECT_EQ(Store::defaultStoreNumber, "S039");
    EXPECT_TRUE(sameEveryField(Store::defaultStore(), Store::empty()));
    auto chosen = storeNamed("S039", "Downtown");
    Store::setDefaultStore(chosen);
    auto copy = Store::defaultStore();
    EXPECT_TRUE(sameEveryField(copy, chosen));
    copy.storeName = "Changed";
    EXPECT_EQ(Store::defaultStore().storeName, "Downtown");
    Store::setDefaultStore(Store::empty());
    EXPECT_EQ(Store::empty().storeNumber, "");
}

TEST(Store, DescriptionNamesEveryField)
{
    const auto store = foundation::coding::decode<Store>(storeText("")).value();
    EXPECT_EQ(store.description(),
        R"(Store(storeName: "Downtown", storeNumber: "S039", latitude: 37.5, longitude: -122.25, )"
        R"(timezone: "America/Los_Angeles", city: City(cityName: "Harrowmere"), country: Country(countryName: )"
        R"("United States", countryCode2L: "US", countryCode3L: "USA", locales: nil, defaultLocale: nil), )"
        R"(region: Region(regionName: "West", regionCode: "W"), distance: 2.5, storeHourExist: true, )"
        R"(defaultLocale: "en_US", supportedLocales: ["en_US", "es_US"]))");
}

TEST(CityAndRegion, EqualAndHashedByEveryField)
{
    EXPECT_EQ((Region{"West", "W"}), (Region{"West", "W"}));
    EXPECT_NE((Region{"West", "W"}), (Region{"West", "X"}));
    EXPECT_NE((Region{"West", "W"}), (Region{"East", "W"}));
    EXPECT_EQ(std::hash<Region>{}(Region{"West", "W"}), std::hash<Region>{}(Region{"West", "W"}));
    EXPECT_NE(City{"A"}, City{"B"});
}

} // namespace
