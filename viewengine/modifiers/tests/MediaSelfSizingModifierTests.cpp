#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/media/VideoHost.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/media/VideoClips.h"
#include "testsupport/ui/UiTestSupport.h"
#include "viewengine/modifiers/MediaSelfSizingModifiers.h"
#include "viewengine/modifiers/tests/NodeModifierTesting.h"

using namespace vitrane::ui;
using namespace nodemodifiers;
using platform::ui::Size;
using platform::ui::View;

namespace {

// The size the modifier gives a view that takes any size.
Size laidOut(const QVModifier& modifier)
{
    platform::ui::ViewHost host(modifier.body(View(platform::ui::Color::rgb(0, 0.5, 0)).id("media")), {400, 300});
    EXPECT_TRUE(testsupport::ui::pumpUntilIdle(host));
    return host.frame("media").value_or(platform::ui::Rect{}).size;
}

std::shared_ptr<ViewData> selfSizing(const std::function<void(ViewData&)>& change)
{
    return node([&](ViewData& n) {
        n.setIsSelfSizing(true);
        change(n);
    });
}

} // namespace

TEST(MediaSelfSizingModifiers, ImagesTakeTheirSizeOverTheAssetScale)
{
    testsupport::FixedContent content;
    content.imageSizes = {{"wide", {600, 300}}, {"flat", {0, 300}}};
    const auto images = provider(content);
    const auto showing = [](const char* binding, double scale = 3) {
        return [binding, scale](ViewData& n) {
            n.setContent(binding);
            n.setSelfSizingAssetScaleFactor(scale);
        };
    };
    const struct {
        const char* name;
        std::shared_ptr<ViewData> node;
        Size expected;
    } cases[] = {
        {"default scale", selfSizing(showing("wide")), {200, 100}},
        {"scale 2", selfSizing(showing("wide", 2)), {300, 150}},
        {"scale 0 is the default", selfSizing(showing("wide", 0)), {200, 100}},
        {"no width", selfSizing(showing("flat")), {1, 1}},
        {"not available yet", selfSizing(showing("missing")), {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(laidOut(ImageSelfSizingModifier(c.node, images)), c.expected) << c.name;

    // A node that does not size itself is left as it is; a holding variation can make it.
    const auto plain = node(showing("wide"));
    EXPECT_EQ(ImageSelfSizingModifier(plain, images).body(nodemodifiers::content()).description(),
        nodemodifiers::content().description());
    addVariation(*plain, [](ViewData& n) { n.setIsSelfSizing(true); });
    EXPECT_EQ(laidOut(ImageSelfSizingModifier(plain, images)), (Size{200, 100}));
}

TEST(MediaSelfSizingModifiers, VideosTakeTheirTracksSizeElseTheNodesSize)
{
    const auto sized = [](double width, double height, double scale) {
        return selfSizing([=](ViewData& n) {
            n.setWidth(width);
            n.setHeight(height);
            n.setSelfSizingAssetScaleFactor(scale);
        });
    };
    const auto player = platform::media::VideoHost::create();
    ASSERT_TRUE(player);
    const auto videos = provider();

    // Without an item (or without a player) the node's own size stands in.
    for (const std::shared_ptr<const platform::media::CurrentItemVideoSize>& withoutItem :
        {std::shared_ptr<const platform::media::CurrentItemVideoSize>(player), {}}) {
        EXPECT_EQ(laidOut(VideoSelfSizingModifier(sized(640, 360, 2), videos, withoutItem)), (Size{320, 180}));
        EXPECT_EQ(laidOut(VideoSelfSizingModifier(sized(640, -1, 2), videos, withoutItem)), (Size{1, 1}));
    }
    const auto plain = node([](ViewData& n) { n.setWidth(640); });
    EXPECT_EQ(VideoSelfSizingModifier(plain, videos, player).body(nodemodifiers::content()).description(),
        nodemodifiers::content().description());

    // Once the clip is ready its track's natural size counts.
    testsupport::TempFolder folder;
    player->setItems({testsupport::media::encodeVideo(folder.path(), "full-hd", 0.2, "smpte", 1920, 1080).string()});
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return player->status() == platform::media::PlayerStatus::readyToPlay; }, std::chrono::seconds(60)));
    EXPECT_EQ(laidOut(VideoSelfSizingModifier(sized(640, 360, 1), videos, player)), (Size{1920, 1080}));
    EXPECT_EQ(laidOut(VideoSelfSizingModifier(sized(640, 360, 0), videos, player)), (Size{640, 360}));
}
