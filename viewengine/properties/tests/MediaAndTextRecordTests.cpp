#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include <boost/json.hpp>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "testsupport/viewengine/CodingChecks.h"
#include "viewengine/properties/TextAlignmentOption.h"
#include "viewengine/properties/VideoLayout.h"
#include "viewengine/properties/WebViewInfo.h"

using namespace vitrane::ui;
using platform::ui::ContentSizeCategory;
using platform::ui::TextAlignment;
using testsupport::decoded;
using testsupport::encoded;
using testsupport::expectRoundTrip;
using testsupport::failsToDecode;
using testsupport::parsedJson;

TEST(MediaRecordTests, VideoLayoutsAndKindsReadTheirExactRawValues)
{
    EXPECT_EQ(foundation::allCases<VideoLayout>(), (std::array{VideoLayout::fill, VideoLayout::fit}));
    EXPECT_EQ(foundation::allCases<VideoType>(),
        (std::array{VideoType::regular, VideoType::customPlayback, VideoType::interstitial}));
    EXPECT_EQ(encoded(VideoLayout::fit), "Fit");
    EXPECT_EQ(encoded(VideoType::customPlayback), "Custom Playback");
    EXPECT_EQ(decoded<VideoLayout>(R"("Fit")"), VideoLayout::fit);
    EXPECT_EQ(decoded<VideoType>(R"("Interstitial")"), VideoType::interstitial);
    for (const char* bad : {R"("fit")", R"("FIT")", R"(" Fill")", "1"})
        EXPECT_TRUE(failsToDecode<VideoLayout>(bad)) << bad;
    for (const char* bad : {R"("CustomPlayback")", R"("customPlayback")", R"("regular")", "null"})
        EXPECT_TRUE(failsToDecode<VideoType>(bad)) << bad;
}

TEST(MediaRecordTests, WebViewsNeedTheirSixTextsAndPreloadUnlessTold)
{
    const char* const texts = R"("basePath": "web", "routePath": "/buy", "routeName": "buy", "fullPriceBinding": "p",
        "installmentPriceBinding": "", "installmentTermsBinding": "t")";
    auto object = [&](const std::string& more) { return "{" + std::string(texts) + more + "}"; };

    auto read = decoded<WebViewInfo>(object(""));
    EXPECT_EQ(read.basePath, "web");
    EXPECT_EQ(read.routePath, "/buy");
    EXPECT_EQ(read.routeName, "buy");
    EXPECT_EQ(read.installmentTermsBinding, "t");
    EXPECT_TRUE(read.preLoadsWebContent);
    EXPECT_TRUE(decoded<WebViewInfo>(object(R"(, "preLoadsWebContent": null, "extra": 1)")).preLoadsWebContent);
    EXPECT_FALSE(decoded<WebViewInfo>(object(R"(, "preLoadsWebContent": false)")).preLoadsWebContent);
    EXPECT_TRUE(failsToDecode<WebViewInfo>(object(R"(, "preLoadsWebContent": "false")")));
    EXPECT_TRUE(failsToDecode<WebViewInfo>(object(R"(, "preLoadsWebContent": 0)")));

    for (const char* key : {"basePath", "routePath", "routeName", "fullPriceBinding", "installmentPriceBinding",
             "installmentTermsBinding"}) {
        auto json = parsedJson(object("")).as_object();
        json.erase(key);
        EXPECT_TRUE(failsToDecode<WebViewInfo>(boost::json::serialize(json))) << key;
        json[key] = nullptr;
        EXPECT_TRUE(failsToDecode<WebViewInfo>(boost::json::serialize(json))) << key;
        json[key] = 5;
        EXPECT_TRUE(failsToDecode<WebViewInfo>(boost::json::serialize(json))) << key;
    }

    const auto written = encoded(WebViewInfo{});
    EXPECT_EQ(boost::json::serialize(written),
        R"({"basePath":"","routePath":"","routeName":"","fullPriceBinding":"","installmentPriceBinding":"",)"
        R"("installmentTermsBinding":"","preLoadsWebContent":true})");

    WebViewInfo made("base", "name", "route");
    EXPECT_EQ(made.basePath, "base");
    EXPECT_EQ(made.routeName, "name");
    EXPECT_EQ(made.routePath, "route");
    EXPECT_TRUE(made.preLoadsWebContent);
    made.fullPriceBinding = "price";
    expectRoundTrip(made);
    auto lazy = made;
    lazy.preLoadsWebContent = false;
    EXPECT_NE(lazy, made);
    EXPECT_NE(lazy.hashValue(), made.hashValue());
    expectRoundTrip(lazy);
}

TEST(TextRecordTests, AlignmentsAndTheirAccessibilityThreshold)
{
    EXPECT_EQ(foundation::allCases<TextAlignmentOption>(),
        (std::array{TextAlignmentOption::center, TextAlignmentOption::trailing, TextAlignmentOption::leading}));
    EXPECT_EQ(decoded<TextAlignmentOption>(R"("trailing")"), TextAlignmentOption::trailing);
    EXPECT_TRUE(failsToDecode<TextAlignmentOption>(R"("Center")"));
    EXPECT_EQ(textAlignment(TextAlignmentOption::center), TextAlignment::center);
    EXPECT_EQ(textAlignment(TextAlignmentOption::leading), TextAlignment::leading);
    EXPECT_EQ(textAlignment(TextAlignmentOption::trailing), TextAlignment::trailing);

    const auto unknown = static_cast<ContentSizeCategory>(100);
    struct Case {
        std::optional<ContentSizeCategory> threshold;
        std::optional<ContentSizeCategory> size;
        TextAlignment alignment;
    };
    const Case cases[] = {
        {ContentSizeCategory::extraExtraExtraLarge, ContentSizeCategory::accessibilityMedium, TextAlignment::trailing},
        {ContentSizeCategory::extraExtraExtraLarge, ContentSizeCategory::extraExtraExtraLarge, TextAlignment::center},
        {ContentSizeCategory::extraSmall, ContentSizeCategory::small, TextAlignment::trailing},
        {std::nullopt, ContentSizeCategory::accessibilityExtraExtraExtraLarge, TextAlignment::center},
        {ContentSizeCategory::extraSmall, std::nullopt, TextAlignment::center},
        // A category this program does not know is the largest size and a threshold never passed.
        {ContentSizeCategory::accessibilityExtraExtraExtraLarge, unknown, TextAlignment::trailing},
        {unknown, ContentSizeCategory::accessibilityExtraExtraExtraLarge, TextAlignment::center},
        {unknown, unknown, TextAlignment::center},
    };
    for (const auto& c : cases)
        EXPECT_EQ(effectiveMultilineTextAlignment(
                      TextAlignmentOption::center, TextAlignmentOption::trailing, c.threshold, c.size),
            c.alignment);
}
