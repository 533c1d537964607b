#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/runtime/State.h"
#include "testsupport/MainLoop.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/layout/NodeBackground.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/properties/BackgroundImageInfo.h"
#include "viewengine/properties/BackgroundStyle.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/GradientInfo.h"
#include "viewengine/provider/ContentImage.h"

using namespace vitrane::ui;
using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::Shape;
using platform::ui::Size;
using platform::ui::View;
using platform::ui::ViewHost;
using testsupport::ui::sameColor;

namespace {

const Color blue = Color::rgb(0, 0, 1);
const Color green = Color::rgb(0, 1, 0);
const Color red = Color::rgb(1, 0, 0);
const Color white = Color::white();

ColorInfo hex(const std::string& text)
{
    ColorInfo info;
    info.colorSelection = ColorSelection::hex;
    info.hexValue = text;
    return info;
}

std::shared_ptr<testsupport::FixedContentProvider> provider()
{
    testsupport::FixedContent content;
    ContentImage picture;
    picture.kind = ContentImage::Kind::data;
    picture.bytes = std::make_shared<const std::vector<std::uint8_t>>(testsupport::ui::stripedPng({20, 20}, {blue}));
    content.images["picture"] = picture;
    return std::make_shared<testsupport::FixedContentProvider>(content);
}

std::shared_ptr<ViewData> node(BackgroundStyle style)
{
    auto data = std::make_shared<ViewData>(ViewType::rectangle);
    data->setBackgroundStyle(style);
    data->setColor(hex("FF0000"));
    BackgroundImageInfo image;
    image.imageBinding = "picture";
    data->setBackgroundImageInfo(image);
    return data;
}

// The middle and a corner pixel of a circle painted with the node's background, on white; the
// surrounding foreground style is green.
std::pair<Color, Color> middleAndCorner(const ViewData& data)
{
    const auto content = provider();
    ViewHost host(
        viewDataBackground(Shape::circle(), data, *content).foregroundColor(green).frame(100, 100), {100, 100});
    EXPECT_TRUE(testsupport::ui::waitForPictures(host));
    const auto bitmap = host.render();
    return {bitmap.pixel(50, 50), bitmap.pixel(5, 5)};
}

} // namespace

TEST(NodeBackground, FillsTheShapeByTheResolvedStyle)
{
    struct Case {
        const char* name;
        std::shared_ptr<ViewData> data;
        Color middle;
        Color corner;
    };
    auto unresolvedColour = node(BackgroundStyle::capsule);
    unresolvedColour->setColor(hex("nothing"));
    auto variedToImage = node(BackgroundStyle::solid);
    auto variation = std::make_shared<ViewData>();
    variation->setBackgroundStyle(BackgroundStyle::image);
    variedToImage->setVariations({ViewDataVariation("", Condition::any(), variation)});
    const Case cases[] = {
        {"solid", node(BackgroundStyle::solid), red, white},
        {"circle", node(BackgroundStyle::circle), red, white},
        {"unresolved colour", unresolvedColour, green, white},
        // The bare shape in front of the picture, not filled with the colour.
        {"image, not the colour", node(BackgroundStyle::image), green, blue},
        // No gradient set: the bare shape in the foreground style, not the node's colour.
        {"no gradient", node(BackgroundStyle::linearGradient), green, white},
        {"variation to image", variedToImage, green, blue},
    };
    for (const auto& c : cases) {
        const auto [middle, corner] = middleAndCorner(*c.data);
        EXPECT_TRUE(sameColor(middle, c.middle)) << c.name;
        EXPECT_TRUE(sameColor(corner, c.corner)) << c.name;
    }

    auto gradient = node(BackgroundStyle::linearGradient);
    GradientInfo info;
    info.startColor = hex("0000FF");
    info.endColor = hex("0000FF");
    gradient->setGradient(info);
    EXPECT_TRUE(sameColor(middleAndCorner(*gradient).first, blue));
}

TEST(NodeBackground, ImageKeepsItsAspectRatioOnlyWhenAsked)
{
    const View picture
        = platform::ui::Image::data(testsupport::ui::stripedPng({200, 100}, {blue}), "picture").resizable();
    struct Case {
        bool applies;
        std::optional<ContentMode> mode;
        Size expected;
    };
    const Case cases[] = {
        {false, ContentMode::fit, {100, 100}}, {true, ContentMode::fit, {100, 50}},
        {true, std::nullopt, {200, 100}}, // fill by default
    };
    for (const auto& c : cases) {
        ViewHost host(imageWithAspectRatio(picture, c.applies, c.mode).id("image").frame(100, 100), {100, 100});
        ASSERT_TRUE(testsupport::ui::waitForPictures(host));
        EXPECT_EQ(host.frame("image").value_or(Rect{}).size, c.expected) << c.applies;
    }
}

TEST(ViewUtilities, TransformsOnlyWhenTheConditionHolds)
{
    const auto padded = [](const View& v) { return v.padding(3); };
    EXPECT_EQ(applyIf(View(red), false, padded).description(), View(red).description());
    EXPECT_EQ(applyIf(View(red), true, padded).description(), View(red).padding(3).description());
}

TEST(ViewUtilities, GlobalFrameReachesTheBindingAfterEachLayout)
{
    auto reported = std::make_shared<Rect>(Rect{-1, -1, -1, -1});
    platform::ui::Binding<Rect> binding([reported] { return *reported; }, [reported](Rect r) { *reported = r; });
    View content = platform::ui::VStack(platform::ui::HorizontalAlignment::leading, 0,
        {View(red).frame(100, 150), globalFrame(View(blue).frame(100, 40), binding)});
    ViewHost host(platform::ui::ScrollView(content).id("scroll").frame(100, 100), {100, 100});
    // Written after the pass, not during it.
    EXPECT_EQ(*reported, (Rect{-1, -1, -1, -1}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return *reported == Rect{0, 150, 100, 40}; }));

    ASSERT_TRUE(host.scroll({50, 50}, 0, 60));
    host.update();
    EXPECT_EQ(*reported, (Rect{0, 150, 100, 40}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return *reported == Rect{0, 90, 100, 40}; }));
}
