#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "content/backend/Country.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {
Country country(std::string name, std::string code2, std::string code3 = "XXX")
{
    return Country{std::move(name), std::move(code2), std::move(code3), std::nullopt, std::nullopt};
}

// Every member, not only the codes equality compares.
auto members(const Country& country)
{
    return std::tie(
        country.countryName, country.countryCode2L, country.countryCode3L, country.locales, country.defaultLocale);
}

// Puts the shared placeholders back as they were, for the tests after this one.
struct SharedCountriesRestored {
    Country empty = Country::empty();
    Country unitedStates = Country::unitedStates();
    ~SharedCountriesRestored()
    {
        Country::setEmpty(empty);
        Country::setUnitedStates(unitedStates);
    }
};
} // namespace

TEST(Country, EqualByCodesAndFlaggedByExactCode)
{
    EXPECT_EQ(country("Netherlands", "NL", "NLD"), country("Nederland", "NL", "NLD"));
    EXPECT_NE(country("Netherlands", "NL", "NLD"), country("Netherlands", "NL", "NLX"));
    std::unordered_set<Country> set{country("A", "US", "USA"), country("B", "US", "USA")};
    EXPECT_EQ(set.size(), 1u);

    const std::pair<const char*, const char*> flags[] = {
        {"NL", "\U0001F1F3\U0001F1F1"},
        {"BQ", "\U0001F1F3\U0001F1F1"},
        {"US", "\U0001F1FA\U0001F1F8"},
        {"AE", "\U0001F1E6\U0001F1EA"},
        {"us", ""},
        {"PL", ""},
        {"", ""},
    };
    for (const auto& [code, flag] : flags)
        EXPECT_EQ(country("", code).flagEmoji(), flag) << code;
}

TEST(Country, SortsByNameAsTheLocaleSortsNamesWhateverTheCodes)
{
    // Byte order would put both pairs the other way round, in any locale.
    std::vector<Country> countries{
        country("Zimbabwe", "AA"), country("\u00C9ire", "ZZ"), country("Zone 10", "BB"), country("Zone 9", "CC")};
    std::sort(countries.begin(), countries.end());
    std::vector<std::string> names;
    for (const auto& c : countries)
        names.push_back(c.countryName);
    EXPECT_EQ(names, (std::vector<std::string>{"\u00C9ire", "Zimbabwe", "Zone 9", "Zone 10"}));
    EXPECT_TRUE(country("A", "A") <= country("A", "B") && country("A", "B") >= country("A", "A"));
}

TEST(Country, ReadsStrictlyAndLeavesAbsentOptionalsOut)
{
    const auto read = decode<Country>(R"({"countryName":"France","countryCode2L":"FR","countryCode3L":"FRA"})");
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.value().locales, std::nullopt);
    EXPECT_EQ(encode(read.value()).value(), R"({"countryName":"France","countryCode2L":"FR","countryCode3L":"FRA"})");

    const char* failing[] = {
        R"({"countryName":"France","countryCode2L":"FR"})",
        R"({"countryName":null,"countryCode2L":"FR","countryCode3L":"FRA"})",
        R"({"countryName":"France","countryCode2L":"FR","countryCode3L":"FRA","locales":"fr_FR"})",
        R"({"countryName":"France","countryCode2L":"FR","countryCode3L":"FRA","defaultLocale":1})",
    };
    for (const auto* json : failing)
        EXPECT_TRUE(decode<Country>(json).isFailure()) << json;

    const auto& us = Country::unitedStates();
    const auto written = encode(us).value();
    const auto back = decode<Country>(written).value();
    EXPECT_EQ(back.locales, us.locales);
    EXPECT_EQ(back.defaultLocale, "en_US");
}

TEST(Country, SharedPlaceholdersAreWrittenForEveryLaterReaderOnAnyThread)
{
    const SharedCountriesRestored restored;
    const Country canada{"Canada", "CA", "CAN", std::vector<std::string>{"en_CA", "fr_CA"}, "en_CA"};
    const Country none{"None", "", "", std::vector<std::string>{}, ""};
    const auto readBefore = Country::unitedStates();

    Country::setUnitedStates(canada);
    Country::setEmpty(none);
    EXPECT_EQ(members(Country::unitedStates()), members(canada));
    EXPECT_EQ(members(Country::empty()), members(none));
    std::thread([&] {
        EXPECT_EQ(members(Country::unitedStates()), members(canada));
        EXPECT_EQ(members(Country::empty()), members(none));
    }).join();
    // A copy read before the write keeps its value.
    EXPECT_EQ(members(readBefore), members(restored.unitedStates));

    // Written on one thread while others read: every read is one whole value or the other.
    const Country mexico{"Mexico", "MX", "MEX", std::vector<std::string>{"es_MX"}, "es_MX"};
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 2; ++reader)
        readers.emplace_back([&] {
            do {
                const auto read = Country::unitedStates();
                if (members(read) != members(canada) && members(read) != members(mexico))
                    ++torn;
            } while (writing);
        });
    for (int write = 0; write < 2000; ++write)
        Country::setUnitedStates(write % 2 ? canada : mexico);
    writing = false;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(members(Country::unitedStates()), members(canada));
}
