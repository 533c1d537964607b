#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/package/AllowedOrientation.h"
#include "content/package/AllowedOrientationCoder.h"
#include "content/package/CustomFontModel.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

Country countryNamed(std::string name, std::string code2, std::string code3)
{
    Country country;
    country.countryName = std::move(name);
    country.countryCode2L = std::move(code2);
    country.countryCode3L = std::move(code3);
    return country;
}

const char* const germanyJSON
    = R"({"countryName":"Germany","countryCode2L":"DE","countryCode3L":"DEU","locales":["de_DE"],"defaultLocale":"de_DE"})";

} // namespace

TEST(CustomFontModel, NewCountryResetsTheFamilyWhichIsChosenAfterwards)
{
    CustomFontModel model;
    EXPECT_EQ(model.country(), Country::empty());
    EXPECT_EQ(model.customFontFamilyName(), std::nullopt);

    model.setFontFamilyName("Serif Display");
    model.setCountry(countryNamed("Germany", "DE", "DEU"));
    EXPECT_EQ(model.fontFamilyName(), "System");
    model.setFontFamilyName("Serif Display");
    EXPECT_EQ(model.customFontFamilyName(), "Serif Display");

    // The same country again, and a change in place, clear it too.
    model.setCountry(countryNamed("Germany", "DE", "DEU"));
    EXPECT_EQ(model.fontFamilyName(), "System");
    model.setFontFamilyName("Serif Display");
    model.modifyCountry([](Country& country) { country.countryName = "Deutschland"; });
    EXPECT_EQ(model.fontFamilyName(), "System");
    EXPECT_EQ(model.country().countryName, "Deutschland");

    model.setFontFamilyName("system");
    EXPECT_EQ(model.customFontFamilyName(), "system");
    model.resetFontFamily();
    EXPECT_EQ(model.customFontFamilyName(), std::nullopt);
}

TEST(CustomFontModel, ChangesAreAnnouncedAndPublished)
{
    CustomFontModel model;
    int announcements = 0;
    std::vector<std::string> families;
    auto willChange = model.objectWillChange().sink([&](platform::Void) { ++announcements; });
    auto family = model.fontFamilyNamePublisher().sink([&](const std::string& name) { families.push_back(name); });
    model.setCountry(countryNamed("France", "FR", "FRA"));
    model.setFontFamilyName("Mono");
    EXPECT_EQ(families, (std::vector<std::string>{"System", "System", "Mono"}));
    EXPECT_EQ(announcements, 3);
}

TEST(CustomFontModel, ReadsBothRequiredKeysAndKeepsTheFamilyInAnyKeyOrder)
{
    struct Case {
        std::string json;
        std::optional<std::optional<std::string>> family; // none: fails to read
    };
    const std::string country = germanyJSON;
    const Case cases[] = {
        {R"({"country":)" + country + R"(,"fontFamilyName":"System"})", std::optional<std::string>()},
        {R"({"country":)" + country + R"(,"fontFamilyName":"system"})", std::optional<std::string>("system")},
        {R"({"fontFamilyName":"Mono","country":)" + country + R"(,"extra":1})", std::optional<std::string>("Mono")},
        {R"({"country":)" + country + "}", std::nullopt},
        {R"({"fontFamilyName":"Mono"})", std::nullopt},
        {R"({"country":null,"fontFamilyName":"Mono"})", std::nullopt},
        {R"({"country":)" + country + R"(,"fontFamilyName":3})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto read = decode<std::shared_ptr<CustomFontModel>>(c.json);
        ASSERT_EQ(read.isSuccess(), c.family.has_value());
        if (!c.family)
            continue;
        const auto& model = *read.value();
        EXPECT_EQ(model.customFontFamilyName(), *c.family);
        EXPECT_EQ(model.country().countryName, "Germany");

        const auto written = encode(model);
        ASSERT_TRUE(written.isSuccess());
        EXPECT_TRUE(written.value().starts_with(R"({"country":{)")) << written.value();
        const auto again = decode<std::shared_ptr<CustomFontModel>>(written.value());
        ASSERT_TRUE(again.isSuccess());
        EXPECT_EQ(*again.value(), model);
    }
}

TEST(CustomFontModel, EqualByCountryCodesAndFamily)
{
    CustomFontModel a;
    CustomFontModel b;
    a.setCountry(countryNamed("Germany", "DE", "DEU"));
    b.setCountry(countryNamed("Deutschland", "DE", "DEU"));
    a.setFontFamilyName("Mono");
    b.setFontFamilyName("Mono");
    EXPECT_EQ(a, b);
    b.setFontFamilyName("mono");
    EXPECT_FALSE(a == b);
    b.setCountry(countryNamed("Germany", "DE", "DEX"));
    b.setFontFamilyName("Mono");
    EXPECT_FALSE(a == b);
}

TEST(AllowedOrientation, SetOperationsAreBitArithmeticOnTheRawValue)
{
    auto set = AllowedOrientation::anyPortrait;
    const auto [inserted, member] = set.insert(AllowedOrientation::portrait);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(member, AllowedOrientation::portrait);
    EXPECT_EQ(set.rawValue, 6U);
    EXPECT_EQ(set.remove(AllowedOrientation::portrait), AllowedOrientation::portrait);
    EXPECT_EQ(set.rawValue, 4U);
    EXPECT_EQ(set.remove(AllowedOrientation::portrait), std::nullopt);
    EXPECT_TRUE(set.insert(AllowedOrientation::landscapeLeft).first);
    EXPECT_EQ(set.update(AllowedOrientation::anyLandscape), AllowedOrientation::landscapeLeft);
    EXPECT_EQ(set.rawValue, 28U);

    EXPECT_EQ((AllowedOrientation{AllowedOrientation::portrait, AllowedOrientation::portraitUpsideDown,
                  AllowedOrientation::landscapeLeft, AllowedOrientation::landscapeRight}),
        AllowedOrientation::all);
    EXPECT_EQ(AllowedOrientation::anyPortrait.united(AllowedOrientation::anyLandscape), AllowedOrientation::all);
    EXPECT_EQ(AllowedOrientation::all.subtracting(AllowedOrientation::anyLandscape), AllowedOrientation::anyPortrait);
    EXPECT_EQ(AllowedOrientation::all.symmetricDifference(AllowedOrientation(std::uint64_t{1 | 2})).rawValue, 29U);
    EXPECT_EQ(AllowedOrientation::all.intersected(AllowedOrientation(std::uint64_t{64 | 8})).rawValue, 8U);
    EXPECT_TRUE(AllowedOrientation::anyPortrait.isSubset(AllowedOrientation::all));
    EXPECT_TRUE(AllowedOrientation::all.isSuperset(AllowedOrientation::anyLandscape));
    EXPECT_TRUE(AllowedOrientation::anyPortrait.isDisjoint(AllowedOrientation::anyLandscape));
    EXPECT_TRUE(AllowedOrientation().isEmpty());
    EXPECT_FALSE(AllowedOrientation::all.contains(AllowedOrientation(std::uint64_t{1})));
}

TEST(AllowedOrientation, DefaultsByExactExperienceType)
{
    const std::pair<const char*, std::uint64_t> cases[] = {{"Tavisk", 30}, {"tavisk", 6}, {"Brellan", 6},
        {"Plinnet Max", 6}, {"Plinnet", 6}, {"Saddow", 24}, {"Orvek", 24}, {"", 6}, {"Orvek ", 6}};
    for (const auto& [type, raw] : cases)
        EXPECT_EQ(defaultAllowedOrientation(type).rawValue, raw) << type;
}

TEST(AllowedOrientation, CodesAnyRawValueAsAnUnsignedInteger)
{
    for (const char* json : {"1", "64", "30", "18446744073709551615"}) {
        const auto read = decode<AllowedOrientation>(json);
        ASSERT_TRUE(read.isSuccess()) << json;
        EXPECT_EQ(encode(read.value()).value(), json);
    }
    for (const char* json : {"-2", "2.5", "\"6\"", "null"})
        EXPECT_TRUE(decode<AllowedOrientation>(json).isFailure()) << json;
}
