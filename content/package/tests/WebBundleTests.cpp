#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/package/VitraneWebBundle.h"
#include "foundation/coding/Coding.h"

using namespace vitrane::core;
using foundation::coding::decode;
using foundation::coding::encode;

namespace {

std::string bundleJSON(const std::string& rest, const char* rootKey = "bundleRoot")
{
    return std::string(R"({"name":"tour","title":"Tour","description":"A tour","version":"1.2","locale":"en_US",")")
        + rootKey + R"(":"www","deviceType":"Tavisk")" + rest + "}";
}

} // namespace

TEST(VitraneWebBundle, AbsentRoutesDifferFromAnEmptyList)
{
    const auto without = decode<VitraneWebBundle>(bundleJSON(""));
    const auto withNull = decode<VitraneWebBundle>(bundleJSON(R"(,"routes":null)"));
    const auto empty = decode<VitraneWebBundle>(bundleJSON(R"(,"routes":[])"));
    ASSERT_TRUE(without.isSuccess() && withNull.isSuccess() && empty.isSuccess());
    EXPECT_EQ(without.value().bundleRootDirectory, "www");
    EXPECT_EQ(without.value().routes, std::nullopt);
    EXPECT_EQ(withNull.value(), without.value());
    ASSERT_TRUE(empty.value().routes.has_value());
    EXPECT_TRUE(empty.value().routes->empty());
    EXPECT_FALSE(empty.value() == without.value());
    EXPECT_NE(std::hash<VitraneWebBundle>{}(empty.value()), std::hash<VitraneWebBundle>{}(without.value()));
}

TEST(VitraneWebBundle, ReadsOnlyItsOwnKeys)
{
    struct Case {
        std::string json;
        bool reads;
    };
    const Case cases[] = {
        {bundleJSON(R"(,"routes":[{"routeName":"Home","route":"/"},{"routeName":"Map","route":"/map"}],"x":1)"), true},
        {bundleJSON("", "bundleRootDirectory"), false},
        {bundleJSON(R"(,"routes":[{"name":"Home","path":"/"}])"), false},
        {bundleJSON(R"(,"routes":{})"), false},
        {bundleJSON(R"(,"version":2)"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode<VitraneWebBundle>(c.json).isSuccess(), c.reads) << c.json;

    const auto read = decode<VitraneWebBundle>(cases[0].json);
    ASSERT_TRUE(read.isSuccess());
    ASSERT_EQ(read.value().routes->size(), 2U);
    EXPECT_EQ(read.value().routes->at(1), (VitraneWebBundle::Route{"Map", "/map"}));
}

TEST(VitraneWebBundle, RouteIsIdentifiedByItsPathAndWritesBothKeys)
{
    const VitraneWebBundle::Route home{"Home", "/"};
    const VitraneWebBundle::Route start{"Start", "/"};
    EXPECT_EQ(home.id(), start.id());
    EXPECT_FALSE(home == start);
    EXPECT_EQ(encode(home).value(), R"({"routeName":"Home","route":"/"})");
    EXPECT_EQ(decode<VitraneWebBundle::Route>(encode(start).value()).value(), start);
}
