#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "content/builder/PickerListSteps.h"
#include "content/dataservices/SystemDataSteps.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
namespace steps = vitrane::core::systemdata;

namespace {

const Country canada{"Canada", "CA", "CAN", std::vector<std::string>{"fr_CA", "en_CA"}, "fr_CA"};
const Country germany{"Germany", "DE", "DEU", std::vector<std::string>{"de_DE"}, "de_DE"};

Store storeIn(std::string number, Country country)
{
    Store store = Store::empty();
    store.storeNumber = std::move(number);
    store.country = std::move(country);
    return store;
}

TEST(SystemDataSteps, CountriesTakeTheirFirstLocaleAsDefault)
{
    const auto countries = steps::countriesFrom({ServerCountry{"Canada", "CA", "CAN", {{"fr_CA", "en_CA"}}},
        ServerCountry{"Nowhere", "NW", "NWH", std::nullopt}, ServerCountry{"Empty", "EM", "EMP", {{}}}});
    ASSERT_EQ(countries.size(), 3u);
    EXPECT_EQ(countries[0].locales, (std::vector<std::string>{"fr_CA", "en_CA"}));
    EXPECT_EQ(countries[0].defaultLocale, "fr_CA");
    for (const auto& country : {countries[1], countries[2]}) {
        EXPECT_EQ(country.locales, std::vector<std::string>{});
        EXPECT_EQ(country.defaultLocale, "");
    }
    EXPECT_EQ(steps::countryNames(countries), (std::vector<std::string>{"Canada", "Nowhere", "Empty"}));
}

TEST(SystemDataSteps, StoresTakeThePublishedCountryAndTheFirstDefaultNumber)
{
    const Country otherCanada{"Kanada", "CA", "XXX", std::nullopt, std::nullopt};
    auto first = storeIn("S039", otherCanada);
    first.storeName = "first";
    auto second = storeIn("S039", germany);
    second.storeName = "second";
    const auto grouping = steps::groupStores(
        {storeIn("R1", otherCanada), storeIn("R2", Country{"Mars", "MA", "MAR", {}, {}}), first, second},
        {germany, canada});
    EXPECT_EQ(grouping.unknownCodes, std::vector<std::string>{"MA"});
    ASSERT_EQ(grouping.stores.size(), 2u);
    const auto& canadian = grouping.stores.at(canada);
    ASSERT_EQ(canadian.size(), 2u);
    EXPECT_EQ(canadian[0].storeNumber, "R1");
    EXPECT_EQ(canadian[0].country.countryName, "Canada");
    EXPECT_EQ(canadian[0].country.countryCode3L, "CAN");
    EXPECT_EQ(canadian[0].country.locales, canada.locales);
    EXPECT_EQ(grouping.stores.at(germany).size(), 1u);
    EXPECT_EQ(grouping.defaultStore.storeName, "first");
    EXPECT_EQ(grouping.defaultStore.country.countryName, "Canada");

    const auto none = steps::groupStores({storeIn("S039", Country{"Mars", "MA", "MAR", {}, {}})}, {canada});
    EXPECT_TRUE(none.stores.empty());
    EXPECT_EQ(
        foundation::coding::encode(none.defaultStore).value(), foundation::coding::encode(Store::empty()).value());
    // A three-letter code in the store's two-letter field still finds its country.
    EXPECT_EQ(
        steps::groupStores({storeIn("S1", Country{"", "DEU", "", {}, {}})}, {canada, germany}).stores.count(germany),
        1u);
}

TEST(SystemDataSteps, LookupsCompareTextsExactly)
{
    const std::vector<Country> countries{
        Country{"Nolocale", "NL", "NLD", std::nullopt, std::nullopt}, canada, germany, Country::unitedStates()};
    EXPECT_EQ(steps::countryForCode(countries, "US")->countryName, "United States");
    EXPECT_EQ(steps::countryForCode(countries, "USA")->countryName, "United States");
    EXPECT_EQ(steps::countryForCode(countries, "us"), nullptr);
    EXPECT_EQ(steps::countriesForCodes(countries, {"DE", "XX", "DE"}), (std::vector<Country>{germany, germany}));
    EXPECT_TRUE(steps::countriesForCodes(countries, {}).empty());
    EXPECT_EQ(steps::countryForLocale(countries, "en_CA")->countryName, "Canada");
    EXPECT_EQ(steps::countryForLocale(countries, "en_ca"), nullptr);
    EXPECT_EQ(steps::countryWithName(countries, "Germany")->countryCode2L, "DE");
    EXPECT_EQ(steps::countriesWithNames(countries, {"Canada", "Atlantis", "Germany"}),
        (std::vector<Country>{canada, germany}));
}

TEST(SystemDataSteps, HierarchyBecomesFamiliesRecursively)
{
    using ProductType = ServerProducts::ProductType;
    const std::vector<ProductType> types{ProductType{"class", "Phone", "P",
        std::vector<ProductType>{
            ProductType{"sub", "A", "PA", std::vector<ProductType>{ProductType{"leaf", "X", "PAX", std::nullopt}}},
            ProductType{"sub", "B", "PB", std::nullopt}}}};
    const auto families = steps::familiesFrom(types);
    ASSERT_EQ(families.size(), 1u);
    EXPECT_EQ(families[0],
        (ProductFamily{"P", "Phone", "class",
            {ProductFamily{"PA", "A", "sub", {ProductFamily{"PAX", "X", "leaf", {}}}},
                ProductFamily{"PB", "B", "sub", {}}}}));
    EXPECT_EQ(steps::familyNames(families), std::vector<std::string>{"Phone"});
    EXPECT_EQ(steps::familyDeviceTypes(families), (std::vector<DeviceType>{DeviceType{"P", "Phone"}}));
    EXPECT_TRUE(steps::isUnitedStates(Country{"Other name", "US", "USA", std::nullopt, std::nullopt}));
    EXPECT_FALSE(steps::isUnitedStates(Country{"United States", "US", "USX", std::nullopt, std::nullopt}));
    EXPECT_FALSE(steps::isUnitedStates(canada));
}

TEST(SystemDataSteps, ProjectsListEveryProductOnceInCodePointOrder)
{
    ServerQuelmProject server{"d", {{"en_US", {"B", "A"}}, {"fr_FR", {"A", "C", "a", "\xc3\xa9"}}}, 5, "Spring",
        DSGroup{3, "G"}, ProjectContentSource::kyCMS};
    const auto projects = steps::projectsFrom({server, ServerQuelmProject{"", {}, 5, "Second", DSGroup{}, {}}});
    ASSERT_EQ(projects.size(), 2u);
    const auto& project = *projects[0];
    EXPECT_EQ(project.products(), (std::vector<std::string>{"A", "B", "C", "a", "\xc3\xa9"}));
    EXPECT_EQ(project.dsGroup(), (DSGroup{3, "G"}));
    EXPECT_EQ(project.id(), 5);
    EXPECT_EQ(project.name(), "Spring");
    EXPECT_EQ(project.description(), "d");
    EXPECT_EQ(project.source(), ProjectContentSource::kyCMS);
    EXPECT_EQ(steps::projectWithID(projects, 5), projects[0]);
    EXPECT_EQ(steps::projectWithID(projects, 6), nullptr);
}

TEST(SystemDataSteps, TypesLeadWithAnEmptyEntryAndHeroesFillCodes)
{
    EXPECT_EQ(steps::withLeadingEmpty({"a", "b"}), (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(steps::withLeadingEmpty({}), std::vector<std::string>{""});
    EXPECT_EQ(steps::productFrom(ServerSupportedHeroProduct{"Phone", {}, {}, {}}), (Product{"Phone", "", "", "", ""}));
    EXPECT_EQ(steps::productsFrom({ServerSupportedHeroProduct{"Pad", "C", "S", "P"}}),
        (std::vector<Product>{Product{"Pad", "", "C", "S", "P"}}));
}

// Runs with the TZ variable set for the time of the test.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(SystemDataSteps, AllHeroErrorsAreReportedFromTheLocalCutOff)
{
    using namespace std::chrono;
    const LocalZone zone("America/New_York");
    // 16 June 2022 00:00 in New York (summer time) is 04:00 UTC.
    const auto cutOff = sys_days(year(2022) / June / 16) + hours(4);
    EXPECT_FALSE(steps::reportsAllHeroProductErrors(cutOff - seconds(1)));
    EXPECT_TRUE(steps::reportsAllHeroProductErrors(cutOff));
    EXPECT_FALSE(steps::reportsAllHeroProductErrors(sys_days(year(2022) / June / 15) + hours(12)));
    EXPECT_TRUE(steps::reportsAllHeroProductErrors(sys_days(year(2023) / January / 1)));
}

} // namespace
