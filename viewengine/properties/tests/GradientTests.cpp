#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json.hpp>

#include "foundation/coding/Coding.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/properties/GradientInfo.h"

using namespace vitrane::ui;
using platform::ui::Color;

namespace {

ColorInfo rgb(double red, double green, double blue)
{
    return ColorInfo("", red, green, blue, 1, "", ColorSelection::rgb);
}

GradientInfo decodeGradient(const std::string& json)
{
    auto result = foundation::coding::decode<GradientInfo>(json);
    EXPECT_TRUE(result.isSuccess()) << json;
    return result.isSuccess() ? result.value() : GradientInfo{};
}

} // namespace

TEST(GradientInfoTests, AnEmptyObjectIsDrawnAsTwoClearStopsFromLeadingToTrailing)
{
    const auto gradient = decodeGradient("{}");
    EXPECT_EQ(gradient, GradientInfo{});
    const auto linear = gradient.linearGradient(testsupport::FixedContentProvider{});
    EXPECT_EQ(linear.startPoint, platform::ui::UnitPoint::leading());
    EXPECT_EQ(linear.endPoint, platform::ui::UnitPoint::trailing());
    EXPECT_EQ(
        linear.gradient.stops, (std::vector<platform::ui::GradientStop>{{Color::clear(), 0}, {Color::clear(), 1}}));
}

TEST(GradientInfoTests, StopsSortStablyAroundTheStartAndEndColours)
{
    const auto red = rgb(1, 0, 0);
    const auto blue = rgb(0, 0, 1);
    const auto green = rgb(0, 1, 0);
    GradientInfo gradient;
    gradient.startColor = rgb(1, 1, 1);
    gradient.endColor = rgb(0, 0, 0);

    struct Case {
        std::vector<GradientStop> stops;
        std::vector<std::pair<ColorInfo, double>> drawn;
    };
    const Case cases[] = {
        {{{red, 0.5}, {blue, 0.25}}, {{gradient.startColor, 0}, {blue, 0.25}, {red, 0.5}, {gradient.endColor, 1}}},
        // Explicit stops at an end come before the end's own colour, in their stored order.
        {{{red, 0}, {blue, 1.2}, {green, 0}},
            {{red, 0}, {green, 0}, {gradient.startColor, 0}, {gradient.endColor, 1}, {blue, 1.2}}},
        {{{red, 1}, {blue, -0.5}}, {{blue, -0.5}, {gradient.startColor, 0}, {red, 1}, {gradient.endColor, 1}}},
    };
    for (const auto& c : cases) {
        gradient.stops = c.stops;
        const auto sorted = gradient.sortedStops();
        ASSERT_EQ(sorted.size(), c.drawn.size());
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            EXPECT_EQ(sorted[i].color, c.drawn[i].first) << i;
            EXPECT_EQ(sorted[i].location, c.drawn[i].second) << i;
        }
    }

    // The end stops are new each time; the explicit ones keep their identity.
    gradient.stops = {{red, 0.5}};
    const auto first = gradient.sortedStops();
    const auto second = gradient.sortedStops();
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_EQ(first[1].id, gradient.stops[0].id);
}

TEST(GradientInfoTests, StopsDecodeAsAWholeAndKeepTheirIdentifiers)
{
    const auto badElement = decodeGradient(
        R"({"startColor": {"colorSelection": "RGB", "red": 1}, "stops": [{"location": 0.5}, 7], "endPoint": "Top"})");
    EXPECT_TRUE(badElement.stops.empty());
    EXPECT_EQ(badElement.startColor.colorSelection, ColorSelection::rgb);
    EXPECT_EQ(badElement.endPoint, UnitPointInfo::trailing);

    const std::string stop
        = R"({"stops": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "location": 0.5}, {"location": 2}]})";
    const auto once = decodeGradient(stop);
    const auto twice = decodeGradient(stop);
    ASSERT_EQ(once.stops.size(), 2u);
    EXPECT_EQ(once.stops[0].id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(once.stops[0], twice.stops[0]);
    EXPECT_NE(once.stops[1].id, twice.stops[1].id); // no identifier: a new one on every read
    EXPECT_NE(once, twice);

    const auto json = foundation::coding::encodeValue(once).value();
    std::vector<std::string> keys;
    for (const auto& member : json.as_object())
        keys.emplace_back(member.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"startColor", "endColor", "startPoint", "endPoint", "stops"}));
    EXPECT_EQ(json.at("startPoint"), "leading");
    EXPECT_EQ(json.at("stops").at(1).at("id"), boost::json::value(once.stops[1].id.uuidString()));
    EXPECT_EQ(foundation::coding::decodeValue<GradientInfo>(json).value(), once);
}

TEST(GradientInfoTests, UnitPointsByName)
{
    EXPECT_EQ(unitPoint(UnitPointInfo::bottomLeading), platform::ui::UnitPoint::bottomLeading());
    EXPECT_EQ(unitPointInfo({0, 0}), UnitPointInfo::zero);
    EXPECT_EQ(unitPointInfo({1, 1}), UnitPointInfo::bottomTrailing);
    EXPECT_EQ(unitPointInfo({0.25, 0.5}), std::nullopt);
    EXPECT_EQ(displayName(UnitPointInfo::topTrailing), "Top Trailing");
}
