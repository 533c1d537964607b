#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "platform/ui/host/ViewHost.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/media/VideoClips.h"
#include "testsupport/ui/UiTestSupport.h"
#include "testsupport/viewengine/FakeQueuePlayer.h"
#include "testsupport/viewengine/FixedContentProvider.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/conditions/Condition.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/media/PlayerViews.h"
#include "viewengine/media/SyncedQueuePlayer.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/VideoLayout.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using platform::ui::Color;
using testsupport::FakeQueuePlayer;
using testsupport::ui::sameColor;

namespace {

const std::string clip = "/videos/clip.webm";

std::shared_ptr<ViewData> videoNode(VideoType type, const std::function<void(ViewData&)>& change = {})
{
    auto node = std::make_shared<ViewData>(ViewType::video);
    node->setVideoType(type);
    node->setContent("clip");
    if (change)
        change(*node);
    return node;
}

Action scrollAction(std::string key)
{
    Action action;
    action.action = Action::ActionType::scrollToView;
    action.key = std::move(key);
    return action;
}

// A page showing one video node (white behind it) on the manual clock; its players are fakes
// whose clip lasts 2 seconds. End actions scroll a view whose key is "ends": they are counted.
struct VideoPage {
    explicit VideoPage(std::shared_ptr<ViewData> shown, bool withFile = true, bool disabled = false,
        platform::ui::Size size = {400, 300})
        : scoped(testsupport::ui::manualClock())
        , node(std::move(shown))
        , settings(store(disabled))
        , provider(testsupport::FixedContentProvider::make(files(withFile)))
        , host(viewFactory(node, provider)
                   .id("video")
                   .background(Color::white())
                   .environment<CompositeSettingsKey>(settings)
                   .environment<QueuePlayerFactoryKey>([this] {
                       auto made = FakeQueuePlayer::make({{clip, 2.0}});
                       players.push_back(made);
                       return made;
                   }),
              size)
    {
        settings->scrollToViewPublisher
            .sink([this](const CompositeSettings::ScrollToViewMessage& message) {
                ends += message.scrollViewKey == "ends";
            })
            .store(subscriptions);
        pump();
    }

    static std::shared_ptr<CompositeSettings> store(bool disabled)
    {
        auto made = CompositeSettings::make();
        made->disableVideoPlayback = disabled;
        return made;
    }

    static testsupport::FixedContent files(bool withFile)
    {
        testsupport::FixedContent content;
        if (withFile)
            content.videos["clip"] = clip;
        return content;
    }

    void pump() { testsupport::ui::pumpUntilIdle(host); }
    void advance(std::chrono::milliseconds by)
    {
        testsupport::ui::advanceClock(host, by);
        pump();
    }
    std::shared_ptr<FakeQueuePlayer> player() const { return players.empty() ? nullptr : players.back(); }
    double position() const { return player()->currentItem()->currentTime().seconds(); }
    void tap() { testsupport::ui::tapAt(host, testsupport::ui::centerOf(*host.frame("video"))); }
    // The page's state records as an action sends them, one record for `key`.
    void publishPlayVideo(const std::string& key, std::optional<bool> playVideo)
    {
        auto record = std::make_shared<StateProperty>();
        record->data.playVideo = playVideo;
        settings->actionPublisher.send(StateProperties{{key, record}});
        pump();
    }
    std::string description()
    {
        pump();
        return host.description();
    }

    platform::ScopedClock scoped;
    std::shared_ptr<ViewData> node;
    std::shared_ptr<CompositeSettings> settings;
    std::shared_ptr<testsupport::FixedContentProvider> provider;
    std::vector<std::shared_ptr<FakeQueuePlayer>> players;
    int ends = 0;
    platform::Cancellables subscriptions;
    platform::ui::ViewHost host;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(AnimatableVideoView, AutoplaysAfterItsDelayAndRunsTheEndActionsAtEachEnd)
{
    struct Case {
        bool loop;
        int endsAfterTwoPeriods;
        bool playingAtTheEnd;
    };
    for (const auto& c : {Case{false, 1, false}, Case{true, 2, true}}) {
        VideoPage page(videoNode(VideoType::customPlayback, [&](ViewData& node) {
            node.setAutoPlay(true);
            node.setLoopVideo(c.loop);
            node.setVideoEndActions({scrollAction("ends")});
        }));
        ASSERT_TRUE(page.player());
        EXPECT_EQ(page.player()->queuedURLs(), (std::vector<std::string>{clip})) << "loaded on appearing";
        page.advance(499ms);
        EXPECT_FALSE(page.player()->isPlaying()) << "waits its delay";
        page.advance(1ms);
        EXPECT_TRUE(page.player()->isPlaying());
        page.advance(2s);
        EXPECT_EQ(page.ends, 1) << "loop " << c.loop;
        EXPECT_EQ(page.player()->isPlaying(), c.loop) << "a loop restarts at once";
        EXPECT_EQ(page.position(), c.loop ? 0.0 : 2.0);
        page.advance(2s);
        EXPECT_EQ(page.ends, c.endsAfterTwoPeriods) << "loop " << c.loop;
        EXPECT_EQ(page.player()->isPlaying(), c.playingAtTheEnd);
        EXPECT_EQ(page.players.size(), 1u) << "one player per view";
    }
}

TEST(AnimatableVideoView, FollowsTapsAndThePagesPlayRequests)
{
    VideoPage page(videoNode(VideoType::customPlayback, [](ViewData& node) {
        node.setTapToPause(true);
        node.setViewTags({"hero"});
    }));
    EXPECT_FALSE(page.player()->isPlaying()) << "no autoplay";
    const auto key = page.node->statePropertyKey();
    page.publishPlayVideo(key, true);
    page.advance(500ms);
    EXPECT_TRUE(page.player()->isPlaying());
    page.advance(1s);
    page.publishPlayVideo("hero", false);
    EXPECT_FALSE(page.player()->isPlaying()) << "found by its tag";
    EXPECT_EQ(page.position(), 1.0);
    page.publishPlayVideo(key, std::nullopt);
    page.advance(1s);
    EXPECT_FALSE(page.player()->isPlaying()) << "a record without playVideo changes nothing";

    // In the middle it resumes where it was; at its end it starts again from 0.
    page.tap();
    page.advance(500ms);
    EXPECT_TRUE(page.player()->isPlaying());
    EXPECT_EQ(page.position(), 1.0);
    page.advance(1s);
    EXPECT_FALSE(page.player()->isPlaying()) << "rests at its end";
    page.tap();
    EXPECT_FALSE(page.player()->isPlaying()) << "the first tap after the end only clears the flag";
    page.tap();
    page.advance(500ms);
    EXPECT_TRUE(page.player()->isPlaying());
    EXPECT_EQ(page.position(), 0.0);
    page.tap();
    EXPECT_FALSE(page.player()->isPlaying());
}

TEST(AnimatableVideoView, StartsNothingWhilePlaybackIsDisabled)
{
    VideoPage page(videoNode(VideoType::customPlayback,
                       [](ViewData& node) {
                           node.setAutoPlay(true);
                           node.setLoopVideo(true);
                           node.setTapToPause(true);
                       }),
        true, true);
    const auto item = std::dynamic_pointer_cast<FakeQueuePlayer::Item>(page.player()->currentItem());
    ASSERT_TRUE(item);

    EXPECT_EQ(item->seeks, (std::vector<MediaTime>{MediaTime::zero()})) << "shows its first frame";
    page.tap();
    page.publishPlayVideo(page.node->statePropertyKey(), true);
    page.advance(3s);
    EXPECT_FALSE(page.player()->isPlaying());
    EXPECT_EQ(page.position(), 0.0);
}

TEST(VitraneVideoView, RegularVideosShowTheFilmPlaceholderWithoutAFile)
{
    VideoPage page(videoNode(VideoType::regular), false, false, {400, 400});
    const auto description = page.description();
    EXPECT_TRUE(contains(description, "Image(systemName: \"film\", resizable)")) << description;
    EXPECT_TRUE(page.players.empty());
    // 60 x 60 points inside 100 points of padding, centred.
    EXPECT_EQ(page.host.frame("video"), (platform::ui::Rect{70, 70, 260, 260}));
    const auto pixels = page.host.render();
    EXPECT_TRUE(sameColor(pixels.pixel(71, 200), Color::rgb(0.911, 0.911, 0.915), 0.02)) << "grey at 0.2 on white";
    EXPECT_TRUE(sameColor(pixels.pixel(71, 71), Color::white(), 0.05)) << "rounded corner (radius 12)";
    EXPECT_TRUE(sameColor(pixels.pixel(60, 200), Color::white(), 0.05));
}

TEST(VitraneVideoView, RegularVideosPlayWhileShownOnTheirRoundedColour)
{
    VideoPage page(videoNode(VideoType::regular, [](ViewData& node) {
        ColorInfo red;
        red.colorSelection = ColorSelection::hex;
        red.hexValue = "FF0000";
        node.setColor(red);
        node.setCornerRadius(20);
    }));
    ASSERT_EQ(page.players.size(), 1u);
    EXPECT_EQ(page.player()->queuedURLs(), (std::vector<std::string>{clip}));
    EXPECT_TRUE(page.player()->isPlaying()) << "plays on appearing";
    const auto pixels = page.host.render();
    EXPECT_TRUE(sameColor(pixels.pixel(200, 100), Color::rgb(1, 0, 0), 0.05));
    EXPECT_TRUE(sameColor(pixels.pixel(1, 1), Color::white(), 0.05)) << "outside the rounded corner";
    EXPECT_TRUE(sameColor(pixels.pixel(8, 8), Color::rgb(1, 0, 0), 0.05)) << "inside it";

    page.advance(1s);
    EXPECT_TRUE(contains(page.description(), "Text(\"0:01 / 0:02\")")) << page.description();

    // The flag starts false although the video plays: the first tap plays, the next pauses.
    page.tap();
    EXPECT_TRUE(page.player()->isPlaying());
    page.tap();
    EXPECT_FALSE(page.player()->isPlaying());
    EXPECT_EQ(page.players.size(), 1u) << "one player for the file";
}

TEST(VitraneVideoView, AVariationThatHoldsSwitchesToCustomPlayback)
{
    auto node = videoNode(VideoType::regular);
    auto variation = std::make_shared<ViewData>(ViewType::video);
    variation->setVideoType(VideoType::customPlayback);
    auto variations = node->variations();
    variations.emplace_back("", Condition::any(), std::move(variation));
    node->setVariations(std::move(variations));
    VideoPage page(node);
    const auto description = page.description();
    EXPECT_TRUE(contains(description, "AnimatableVideoView(url: " + clip + ", delay: 0.5")) << description;
    EXPECT_FALSE(contains(description, " VideoView(url")) << description;
}

TEST(VitraneVideoView, InterstitialVideosFollowTheAnnouncingPlayer)
{
    VideoPage page(videoNode(VideoType::interstitial));
    ASSERT_EQ(page.players.size(), 1u);
    const auto copy = page.player();
    EXPECT_TRUE(copy->items().empty()) << "empty until a player announces itself";
    EXPECT_TRUE(contains(page.description(), "opacity(1)")) << page.description();

    const std::vector<AttractLoopVideo> videos
        = {{"a", 10, "/videos/a.webm"}, {"b", 20, "/videos/b.webm"}, {"c", 30, "/videos/c.webm"}};
    auto screenSaver = SyncedQueuePlayer::make(videos, FakeQueuePlayer::make(), "UTC");
    screenSaver->play();
    screenSaver->shareWithInterstitial();
    page.pump();
    EXPECT_EQ(
        copy->queuedURLs(), std::dynamic_pointer_cast<FakeQueuePlayer>(screenSaver->sharedPlayer())->queuedURLs());
    EXPECT_TRUE(copy->isPlaying());

    // A page that disables playback gets the copy, still.
    VideoPage disabled(videoNode(VideoType::interstitial), true, true);
    screenSaver->shareWithInterstitial();
    disabled.pump();
    EXPECT_EQ(disabled.player()->items().size(), 3u);
    EXPECT_FALSE(disabled.player()->isPlaying());

    SyncedQueuePlayer::setInterstitialOpacity(0.25);
    page.pump();
    EXPECT_TRUE(contains(page.description(), "opacity(0.25)")) << page.description();
    platform::NotificationCenter::defaultCenter().post(
        SyncedQueuePlayer::setOpacityNotification(), platform::AnyObject::value(std::string("0.5")));
    page.pump();
    EXPECT_TRUE(contains(page.description(), "opacity(0.25)")) << "a text object is ignored";
}

TEST(AnimatableVideoView, EndActionsFollowOnlyItsOwnClipAndNothingOutlivesTheView)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto observersBefore = center.observerCount();
    {
        const auto clipNode = [](bool autoPlay) {
            return videoNode(VideoType::customPlayback, [&](ViewData& node) {
                node.setAutoPlay(autoPlay);
                node.setLoopVideo(true);
                node.setVideoEndActions({scrollAction("ends")});
            });
        };
        VideoPage playing(clipNode(true));
        VideoPage waiting(clipNode(false));
        playing.advance(500ms);
        EXPECT_TRUE(playing.player()->isPlaying());
        playing.advance(2000ms);
        EXPECT_EQ(playing.ends, 1);
        EXPECT_EQ(waiting.ends, 0) << "another clip's end is not this one's";
        EXPECT_GT(center.observerCount(), observersBefore);
    }
    EXPECT_EQ(center.observerCount(), observersBefore) << "the models' observations end with them";
}

TEST(AnimatableVideoView, LoopsARealClipThroughTheVideoHost)
{
    testsupport::TempFolder folder;
    testsupport::FixedContent content;
    content.videos["clip"] = testsupport::media::encodeVideo(folder.path(), "clip", 1, "smpte");
    auto node = videoNode(VideoType::customPlayback, [](ViewData& node) {
        node.setAutoPlay(true);
        node.setLoopVideo(true);
        node.setVideoEndActions({scrollAction("ends")});
    });
    auto settings = CompositeSettings::make();
    int ends = 0;
    auto counting = settings->scrollToViewPublisher.sink(
        [&](const CompositeSettings::ScrollToViewMessage& message) { ends += message.scrollViewKey == "ends"; });
    platform::ui::ViewHost host(viewFactory(node, testsupport::FixedContentProvider::make(std::move(content)))
                                    .environment<CompositeSettingsKey>(settings),
        {320, 240});
    testsupport::ui::pumpUntilIdle(host);
    EXPECT_TRUE(contains(host.description(), "NativeHost(video: ")) << host.description();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ends >= 2; }, 60s)) << ends << " ends";
}
