#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <boost/json.hpp>

#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/properties/ContentMargin.h"
#include "viewengine/properties/DynamicScrollingBehavior.h"
#include "viewengine/properties/DynamicTypeSizeRange.h"
#include "viewengine/properties/SizeCategories.h"
#include "viewengine/properties/SizeCategoryCoding.h"

using namespace vitrane::ui;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

namespace {

// A category a later platform might add: outside the twelve rows.
const auto laterCategory = static_cast<ContentSizeCategory>(12);
using Size = DynamicTypeSize;
using Category = ContentSizeCategory;

} // namespace

TEST(SizeCategoryTests, BothScalesAreCodedAsTheirRowNumbers)
{
    const auto& categories = allContentSizeCategories();
    for (std::size_t row = 0; row < 12; ++row) {
        const auto json = std::to_string(row);
        EXPECT_EQ(decoded<Category>(json), categories[row]) << row;
        EXPECT_EQ(decoded<Size>(json), allDynamicTypeSizes[row]) << row;
        EXPECT_EQ(encoded(categories[row]), boost::json::value(static_cast<std::int64_t>(row)));
        EXPECT_EQ(contentSizeCategory(allDynamicTypeSizes[row]), categories[row]);
        EXPECT_EQ(dynamicTypeSize(categories[row]), allDynamicTypeSizes[row]);
    }
    EXPECT_EQ(decoded<Size>("7.0"), Size::accessibility1);
    for (const char* bad : {"12", "100", "-1", "\"3\"", "3.5", "null"}) {
        EXPECT_TRUE(failsToDecode<Category>(bad)) << bad;
        EXPECT_TRUE(failsToDecode<Size>(bad)) << bad;
    }
    EXPECT_EQ(dynamicTypeSize(Category::accessibilityMedium), Size::accessibility1);
    EXPECT_EQ(contentSizeCategory(Size::accessibility5), Category::accessibilityExtraExtraExtraLarge);
}

TEST(SizeCategoryTests, AnUnknownCategoryOrdersAsLargeButKeepsItsRawValue)
{
    EXPECT_EQ(compareSizeCategories(laterCategory, Category::large), std::weak_ordering::equivalent);
    EXPECT_EQ(compareSizeCategories(laterCategory, Category::medium), std::weak_ordering::greater);
    EXPECT_EQ(compareSizeCategories(laterCategory, Category::extraLarge), std::weak_ordering::less);
    EXPECT_EQ(compareSizeCategories(Category::small, Category::accessibilityMedium), std::weak_ordering::less);
    EXPECT_EQ(rawValue(laterCategory), 100);
    EXPECT_EQ(displayName(laterCategory), "unknown");
    EXPECT_EQ(encoded(laterCategory), boost::json::value(100));
    EXPECT_EQ(dynamicTypeSize(laterCategory), std::nullopt);
    EXPECT_EQ(contentSizeCategory(static_cast<Size>(12)), Category::large);

    EXPECT_EQ(displayName(Category::accessibilityExtraLarge), "Accessibility: Extra Large");
    EXPECT_EQ(displayName(Size::accessibility3), "Accessibility3");
    EXPECT_EQ(displayName(Size::xSmall), "Extra Small");
}

TEST(DynamicTypeSizeRangeTests, ClosedRangeNeedsItsBoundsInOrder)
{
    using R = DynamicTypeSizeRange;
    using Range = ClosedRange<Size>;
    struct Case {
        R range;
        std::optional<Range> closed;
        bool inForce;
    };
    const Case cases[] = {
        {R{}, std::nullopt, false},
        {R::range(Size::large, Size::large), std::nullopt, false},
        {R::range(Size::accessibility1, Size::medium), std::nullopt, false},
        {R::range(Size::medium, Size::accessibility1), Range{Size::medium, Size::accessibility1}, true},
        {R{R::RangeType::range, std::nullopt, Size::medium, std::nullopt}, std::nullopt, false},
        {R::lessThanOrEqualTo(Size::xSmall), Range{Size::xSmall, Size::xSmall}, true},
        {R{R::RangeType::lessThanOrEqualTo, std::nullopt, Size::small, std::nullopt}, std::nullopt, false},
        {R::greaterThanOrEqualTo(Size::large), Range{Size::large, Size::accessibility5}, true},
        {R::fixed(Size::xLarge), std::nullopt, true},
        {R{R::RangeType::fixed, std::nullopt, Size::small, Size::large}, std::nullopt, false},
        {R{std::nullopt, Size::small, Size::small, Size::large}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto text = boost::json::serialize(encoded(c.range));
        EXPECT_EQ(c.range.closedRange(), c.closed) << text;
        EXPECT_EQ(c.range.isInForce(), c.inForce) << text;
        expectRoundTrip(c.range);
    }
}

TEST(DynamicTypeSizeRangeTests, KeysAreLenientAndOnlyPresentOnesAreWritten)
{
    EXPECT_EQ(encoded(DynamicTypeSizeRange::defaultValue()), parsedJson("{}"));
    EXPECT_EQ(encoded(DynamicTypeSizeRange::greaterThanOrEqualTo(Size::large)),
        parsedJson(R"({"rangeType": "greaterThanOrEqualTo", "lowerBound": 3})"));
    EXPECT_EQ(encoded(DynamicTypeSizeRange::range(Size::small, Size::large)),
        parsedJson(R"({"rangeType": "range", "lowerBound": 1, "upperBound": 3})"));
    EXPECT_EQ(decoded<DynamicTypeSizeRange>(R"({"rangeType": "Range", "upperBound": 4, "lowerBound": 12})"),
        (DynamicTypeSizeRange{std::nullopt, std::nullopt, std::nullopt, Size::xLarge}));
    EXPECT_EQ(decoded<DynamicTypeSizeRange>(R"({"fixedSize": null})"), DynamicTypeSizeRange{});
    EXPECT_TRUE(failsToDecode<DynamicTypeSizeRange>("[]"));
    EXPECT_NE(DynamicTypeSizeRange::fixed(Size::small), DynamicTypeSizeRange::fixed(Size::medium));
    EXPECT_EQ(foundation::allCases<DynamicTypeSizeRange::RangeType>().size(), 4u);
}

TEST(DynamicScrollingTests, FieldsFallBackOnTheirOwnAndAreWrittenWhenChanged)
{
    using B = DynamicScrollingBehavior;
    using T = B::TriggerType;
    struct Case {
        const char* json;
        B behavior;
    };
    const Case cases[] = {
        {"{}", B{}},
        {R"({"isEnabled": true})", B{true, T::automatic, std::nullopt}},
        {R"({"isEnabled": true, "triggerType": "dynamicType", "scrollForSizeCategoryLargerThan": 7})",
            B{true, T::automatic, Size::accessibility1}},
        {R"({"triggerType": "Dynamic Type", "scrollForSizeCategoryLargerThan": 12, "isEnabled": 1})",
            B{false, T::dynamicType, std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded<B>(c.json), c.behavior) << c.json;
    EXPECT_TRUE(failsToDecode<B>("true"));

    EXPECT_EQ(encoded(B::defaultValue()), parsedJson("{}"));
    EXPECT_EQ(encoded(B{true, T::automatic, std::nullopt}), parsedJson(R"({"isEnabled": true})"));
    EXPECT_EQ(boost::json::serialize(encoded(B{true, T::dynamicType, Size::accessibility1})),
        R"({"isEnabled":true,"triggerType":"Dynamic Type","scrollForSizeCategoryLargerThan":7})");
    expectRoundTrip(B{false, T::dynamicType, Size::xSmall});
}

TEST(DynamicScrollingTests, TheDynamicTypeTriggerScrollsOnlyAboveItsThreshold)
{
    using B = DynamicScrollingBehavior;
    using T = B::TriggerType;
    using S = B::Scrolling;
    struct Case {
        B behavior;
        Size environment;
        S scrolling;
    };
    const Case cases[] = {
        {B{false, T::dynamicType, Size::xSmall}, Size::accessibility5, S::none},
        {B{true, T::automatic, Size::accessibility5}, Size::xSmall, S::ifNeeded},
        {B{true, T::dynamicType, std::nullopt}, Size::accessibility5, S::none},
        {B{true, T::dynamicType, Size::large}, Size::large, S::none},
        {B{true, T::dynamicType, Size::large}, Size::xLarge, S::always},
        {B{true, T::dynamicType, Size::large}, Size::small, S::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.behavior.scrolling(c.environment), c.scrolling) << boost::json::serialize(encoded(c.behavior));
}

TEST(DynamicScrollingTests, TheLegacyThresholdReplacesOnlyTheDefaultBehaviour)
{
    using B = DynamicScrollingBehavior;
    using T = B::TriggerType;
    const B legacy{true, T::dynamicType, Size::accessibility1};
    EXPECT_EQ(withLegacyScrollThreshold(B{}, Category::accessibilityMedium), legacy);
    EXPECT_EQ(withLegacyScrollThreshold(decoded<B>("{}"), Category::accessibilityMedium), legacy);
    EXPECT_EQ(withLegacyScrollThreshold(B{}, std::nullopt), B{});
    const B own{false, T::dynamicType, std::nullopt};
    EXPECT_EQ(withLegacyScrollThreshold(own, Category::accessibilityMedium), own);
    // A category without a dynamic type size still turns scrolling on, without a threshold.
    EXPECT_EQ(withLegacyScrollThreshold(B{}, laterCategory), (B{true, T::dynamicType, std::nullopt}));
}

TEST(ContentMarginTests, MarginAndPlacementFallBackOnTheirOwn)
{
    using P = ContentMargin::MarginPlacement;
    struct Case {
        const char* json;
        ContentMargin margin;
    };
    const Case cases[] = {
        {"{}", ContentMargin{}},
        {R"({"placement": "Scroll Content", "margin": {"top": 8}})", ContentMargin{{0, 8, 0, 0, 0}, P::automatic}},
        {R"({"margin": "8", "placement": "scrollIndicators"})", ContentMargin{{}, P::scrollIndicators}},
        {R"({"margin": null, "placement": null})", ContentMargin{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decoded<ContentMargin>(c.json), c.margin) << c.json;
    EXPECT_TRUE(failsToDecode<ContentMargin>("[]"));

    EXPECT_EQ(encoded(ContentMargin::defaultValue()), parsedJson("{}"));
    EXPECT_EQ(encoded(ContentMargin{{}, P::scrollIndicators}), parsedJson(R"({"placement": "scrollIndicators"})"));
    const auto topOnly = encoded(ContentMargin{{0, 8, 0, 0, 0}, P::automatic});
    EXPECT_EQ(topOnly.as_object().size(), 1u);
    EXPECT_EQ(topOnly.at("margin").at("top"), boost::json::value(8.0));
    expectRoundTrip(ContentMargin{{0, 1, 2, 3, 4}, P::scrollContent});

    EXPECT_EQ(displayName(P::scrollIndicators), "Scroll Indicators");
    EXPECT_EQ(identifier(P::scrollContent), "scrollContent");
}

TEST(ContentMarginTests, AllAroundMarginWinsAndNaNEqualsNothing)
{
    EXPECT_EQ((ContentMargin{{12, 30, 0, 0, 0}, {}}).insets(), platform::ui::EdgeInsets::all(12));
    EXPECT_EQ((ContentMargin{{0, 1, 2, 3, 4}, {}}).insets(), (platform::ui::EdgeInsets{1, 3, 2, 4}));

    const ContentMargin notANumber{{0, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0}, {}};
    EXPECT_NE(notANumber, notANumber);
    EXPECT_NE(notANumber, ContentMargin{});
    // The margin is written (and fails, as JSON has no NaN) rather than silently dropped.
    EXPECT_TRUE(foundation::coding::encodeValue(notANumber).isFailure());
}
