#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/coding/Coding.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "testsupport/media/GStreamerWarnings.h"
#include "testsupport/media/VideoClips.h"
#include "testsupport/viewengine/FakeQueuePlayer.h"
#include "viewengine/media/AttractLoopPlaylist.h"
#include "viewengine/media/SyncedQueuePlayer.h"
#include "viewengine/media/VideoHostQueuePlayer.h"

using namespace vitrane::ui;
using namespace std::chrono_literals;
using testsupport::FakeQueuePlayer;

namespace {

// Clocks are pinned to this zone, far from UTC, so that a midnight taken in the wrong zone shows.
const std::string zone = "America/New_York";

// 5 March 2024 at the given local time in New York (UTC-5 then).
platform::Clock::WallTime newYork(int hours, int minutes, int seconds)
{
    std::tm utc{};
    utc.tm_year = 2024 - 1900;
    utc.tm_mon = 2;
    utc.tm_mday = 5;
    utc.tm_hour = hours + 5;
    utc.tm_min = minutes;
    utc.tm_sec = seconds;
    return platform::Clock::WallTime(std::chrono::seconds(timegm(&utc)));
}

AttractLoopVideo video(std::string name, double seconds, bool withURL = true)
{
    AttractLoopVideo made{name, seconds, std::nullopt};
    if (withURL)
        made.url = "file:///videos/" + name + ".mp4";
    return made;
}

std::string url(const std::string& name)
{
    return "file:///videos/" + name + ".mp4";
}

std::vector<std::string> names(const std::vector<AttractLoopVideo>& videos)
{
    std::vector<std::string> result;
    for (const auto& v : videos)
        result.push_back(v.fileName);
    return result;
}

std::vector<MediaTime> seeksOf(const QueuePlayerItemPtr& item)
{
    return std::dynamic_pointer_cast<FakeQueuePlayer::Item>(item)->seeks;
}

const std::vector<AttractLoopVideo> tenTwentyThirty = {video("a", 10), video("b", 20), video("c", 30)};

// A manual clock at a local time, with a fake player whose assets last what the list says.
struct Loop {
    explicit Loop(platform::Clock::WallTime at, std::vector<AttractLoopVideo> list = tenTwentyThirty)
        : clock(at)
        , scoped(clock)
        , videos(std::move(list))
    {
        std::map<std::string, double> lengths;
        for (const auto& v : videos) {
            if (v.url)
                lengths[*v.url] = v.duration;
        }
        fake = FakeQueuePlayer::make(lengths);
    }

    std::shared_ptr<SyncedQueuePlayer> make() { return SyncedQueuePlayer::make(videos, fake, zone); }

    // Moves time on and lets the ends that came due arrive.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        testsupport::drainMainLoop();
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped;
    std::vector<AttractLoopVideo> videos;
    std::shared_ptr<FakeQueuePlayer> fake;
};

} // namespace

TEST(AttractLoopPlaylist, ReadsOptionalListsAndRequiresEachVideosNameAndLength)
{
    using foundation::coding::decode;
    const auto playlist = decode<AttractLoopPlaylist>(R"({"landscape": [{"fileName": "a", "duration": 12.5}]})");
    ASSERT_TRUE(playlist.isSuccess()) << playlist.error().description();
    EXPECT_FALSE(playlist.value().portrait);
    ASSERT_TRUE(playlist.value().landscape);
    EXPECT_EQ(*playlist.value().landscape, (std::vector<AttractLoopVideo>{{"a", 12.5, std::nullopt}}));
    const auto written = foundation::coding::encode(playlist.value());
    ASSERT_TRUE(written.isSuccess());
    EXPECT_EQ(written.value(), R"({"landscape":[{"fileName":"a","duration":12.5}]})");

    AttractLoopPlaylist filled = playlist.value();
    filled.portrait = std::vector<AttractLoopVideo>{video("p", 3)};
    const auto again = decode<AttractLoopPlaylist>(foundation::coding::encode(filled).value());
    ASSERT_TRUE(again.isSuccess());
    EXPECT_EQ(again.value(), filled);

    for (const char* failing : {R"({"landscape": [{"fileName": "a", "duration": 1}, {"fileName": "b"}]})",
             R"({"portrait": [{"fileName": "a", "duration": "12.5"}]})", R"({"portrait": [{"duration": 2}]})",
             R"({"portrait": [{"fileName": "a", "duration": 2, "url": 3}]})"}) {
        EXPECT_TRUE(decode<AttractLoopPlaylist>(failing).isFailure()) << failing;
    }
    const auto empty = decode<AttractLoopPlaylist>(R"({"portrait": null, "other": [1]})");
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_EQ(empty.value(), AttractLoopPlaylist{});
}

TEST(AttractLoopClock, StartsWithTheVideoPlayingSinceLocalMidnight)
{
    const auto withoutURL = std::vector<AttractLoopVideo>{video("a", 10), video("b", 20, false), video("c", 30)};
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<AttractLoopVideo> videos;
        platform::Clock::WallTime at;
        std::vector<std::string> order;
        double offset;
    };
    const std::vector<Case> cases = {
        {"75 s into a 60 s loop", tenTwentyThirty, newYork(0, 1, 15), {"b", "c", "a"}, 5000},
        {"just at local midnight", tenTwentyThirty, newYork(0, 0, 0), {"a", "b", "c"}, 0},
        {"exactly at the end of the first video", tenTwentyThirty, newYork(0, 0, 10), {"a", "b", "c"}, 10000},
        {"late in the day", tenTwentyThirty, newYork(23, 59, 59), {"c", "a", "b"}, 29000},
        {"an entry without url still counts", withoutURL, newYork(0, 0, 35), {"c", "a", "b"}, 5000},
        {"nothing to play", {}, newYork(0, 1, 15), {}, 0},
        {"lengths adding up to zero", {video("a", 0), video("b", 0)}, newYork(0, 1, 15), {"a", "b"}, 0},
        {"a negative length", {video("a", 10), video("b", -5)}, newYork(0, 1, 15), {"a", "b"}, 0},
        {"a NaN length", {video("a", nan), video("b", 5)}, newYork(0, 1, 15), {"a", "b"}, 0},
        {"an infinite length", {video("a", 1e308), video("b", 1e308)}, newYork(0, 1, 15), {"a", "b"}, 0},
    };
    for (const auto& c : cases) {
        const auto position = clockPosition(c.videos, c.at, zone);
        EXPECT_EQ(names(position.videos), c.order) << c.what;
        EXPECT_EQ(position.offsetMilliseconds, c.offset) << c.what;
    }
    // Midnight in another zone is another moment: 00:01:15 in New York is 05:01:15 in UTC.
    const std::vector<AttractLoopVideo> sixtyOne = {video("a", 10), video("b", 20), video("c", 31)};
    EXPECT_EQ(clockPosition(sixtyOne, newYork(0, 1, 15), zone).offsetMilliseconds, 4000);
    EXPECT_EQ(clockPosition(sixtyOne, newYork(0, 1, 15), "UTC").offsetMilliseconds, 9000);
}

TEST(SyncedQueuePlayer, QueuesInClockOrderAndSeeksToTheClockOnceReady)
{
    Loop loop(newYork(0, 1, 15));
    auto player = loop.make();
    EXPECT_EQ(loop.fake->queuedURLs(), (std::vector<std::string>{url("b"), url("c"), url("a")}));
    EXPECT_TRUE(seeksOf(loop.fake->currentItem()).empty()) << "made without seeking";
    EXPECT_FALSE(player->shouldPlayerItemSeekTime);
    EXPECT_FALSE(loop.fake->isPlaying()) << "the owner starts it";

    player->play();
    loop.fake->setStatus(QueuePlayerStatus::readyToPlay);
    EXPECT_EQ(loop.fake->queuedURLs(), (std::vector<std::string>{url("b"), url("c"), url("a")}));
    EXPECT_EQ(seeksOf(loop.fake->currentItem()), (std::vector<MediaTime>{{5000, 1000}}));
    EXPECT_TRUE(player->shouldPlayerItemSeekTime);

    // b plays its last 15 s, then c; then the list's first video comes up and is aligned once.
    loop.advance(15s);
    EXPECT_EQ(loop.fake->queuedURLs(), (std::vector<std::string>{url("c"), url("a"), url("b")}));
    EXPECT_EQ(seeksOf(loop.fake->items().back()).back(), MediaTime::zero()) << "a finished item is rewound";
    loop.advance(30s);
    EXPECT_EQ(loop.fake->queuedURLs(), (std::vector<std::string>{url("a"), url("b"), url("c")}));
    EXPECT_FALSE(player->shouldPlayerItemSeekTime);
    EXPECT_EQ(seeksOf(loop.fake->currentItem()).back(), (MediaTime{0, 1000})) << "00:02:00 is the loop's start";
    loop.advance(10s);
    EXPECT_EQ(loop.fake->queuedURLs(), (std::vector<std::string>{url("b"), url("c"), url("a")}));
    EXPECT_TRUE(loop.fake->isPlaying());
}

TEST(SyncedQueuePlayer, SkipsVideosWithoutFileAndRecyclesASingleVideoForever)
{
    {
        Loop loop(newYork(0, 0, 35), {video("a", 10), video("b", 20, false), video("c", 30)});
        auto player = loop.make();
        loop.fake->setStatus(QueuePlayerStatus::readyToPlay);
        EXPECT_EQ(loop.fake->queuedURLs(), (std::vector<std::string>{url("c"), url("a")}));
        EXPECT_EQ(seeksOf(loop.fake->currentItem()), (std::vector<MediaTime>{{5000, 1000}}));
    }
    Loop loop(newYork(0, 0, 1), {video("a", 2)});
    auto player = loop.make();
    EXPECT_EQ(player->allVideos().size(), 2u);
    player->play();
    loop.fake->setStatus(QueuePlayerStatus::readyToPlay);
    const auto first = loop.fake->items();
    ASSERT_EQ(first.size(), 2u);
    for (int end = 0; end < 5; ++end) {
        loop.advance(2s);
        ASSERT_EQ(loop.fake->items().size(), 2u) << "after end " << end;
        EXPECT_EQ(loop.fake->currentItem(), first[(end + 1) % 2]) << "the same two items take turns";
    }
    EXPECT_TRUE(loop.fake->isPlaying());
}

TEST(SyncedQueuePlayer, PlayersMadeAtDifferentMomentsAgreeOnceResynchronised)
{
    Loop loop(newYork(0, 0, 3));
    auto early = loop.make();
    auto otherFake = FakeQueuePlayer::make(loop.fake->durations);
    loop.clock.advance(41s);
    auto late = SyncedQueuePlayer::make(loop.videos, otherFake, zone);
    EXPECT_NE(loop.fake->queuedURLs(), otherFake->queuedURLs());
    loop.clock.advance(7s);
    loop.fake->setStatus(QueuePlayerStatus::readyToPlay);
    otherFake->setStatus(QueuePlayerStatus::readyToPlay);
    EXPECT_EQ(loop.fake->queuedURLs(), otherFake->queuedURLs());
    EXPECT_EQ(seeksOf(loop.fake->currentItem()), seeksOf(otherFake->currentItem()));
    EXPECT_EQ(seeksOf(otherFake->currentItem()), (std::vector<MediaTime>{{21000, 1000}}));
}

TEST(SyncedQueuePlayer, AFailureRunsTheHandlerOnceAndStopsTheRecycling)
{
    struct Case {
        const char* what;
        double firstLength;
        std::function<void(FakeQueuePlayer&)> fail;
    };
    const std::vector<Case> cases = {
        {"an asset of 0 s", 0, [](FakeQueuePlayer& fake) { fake.setStatus(QueuePlayerStatus::readyToPlay); }},
        {"the player failing", 10, [](FakeQueuePlayer& fake) { fake.setStatus(QueuePlayerStatus::failed); }},
        {"the current item failing", 10,
            [](FakeQueuePlayer& fake) { fake.setItemStatus(fake.currentItem(), QueuePlayerItemStatus::failed); }},
    };
    for (const auto& c : cases) {
        for (const bool withHandler : {true, false}) {
            Loop loop(newYork(0, 0, 1), {video("a", c.firstLength), video("b", 20)});
            auto player = loop.make();
            int failures = 0;
            if (withHandler)
                player->playbackFailureHandler = [&] { ++failures; };
            player->play();
            c.fail(*loop.fake);
            c.fail(*loop.fake);
            EXPECT_EQ(failures, withHandler ? 1 : 0) << c.what;
            const auto before = loop.fake->items().size();
            loop.fake->finishCurrentItem();
            EXPECT_EQ(loop.fake->items().size(), before - 1) << c.what << ": the finished item is not queued again";
        }
    }
}

TEST(SyncedQueuePlayer, ContinuesAnotherPlayersQueueAndEmptiesItsOwnFirst)
{
    Loop loop(newYork(0, 0, 3));
    auto screenSaver = loop.make();
    loop.fake->setMuted(true);
    loop.fake->setRate(1.5);
    screenSaver->play();
    loop.advance(2s);
    const auto theirs = loop.fake->items();
    ASSERT_EQ(theirs.size(), 3u);

    auto copyFake = FakeQueuePlayer::make();
    auto copy = SyncedQueuePlayer::make({}, copyFake, zone);
    EXPECT_TRUE(copyFake->items().empty());
    for (int announcement = 0; announcement < 2; ++announcement) {
        copy->synchronize(*screenSaver);
        const auto mine = copyFake->items();
        ASSERT_EQ(mine.size(), 3u) << "announcement " << announcement;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            EXPECT_NE(mine[i], theirs[i]) << "new items";
            EXPECT_EQ(mine[i]->assetURL(), theirs[i]->assetURL()) << "from the same assets";
        }
        EXPECT_EQ(mine.front()->currentTime().seconds(), theirs.front()->currentTime().seconds());
        EXPECT_TRUE(copyFake->isMuted());
        EXPECT_EQ(copyFake->rate(), 1.5);
        EXPECT_TRUE(copyFake->isPlaying());
        loop.advance(1s);
    }
    EXPECT_TRUE(copy->allVideos().empty()) << "the list is the caller's to set";
}

TEST(SyncedQueuePlayer, RecyclesARealClipThroughTheVideoHost)
{
    testsupport::TempFolder folder;
    const auto red = testsupport::media::encodeVideo(folder.path(), "red", 2, "red").string();
    const auto blue = testsupport::media::encodeVideo(folder.path(), "blue", 2, "blue").string();
    auto host = makeVideoHostQueuePlayer();
    ASSERT_TRUE(host);
    auto player
        = SyncedQueuePlayer::make({AttractLoopVideo{"red", 2, red}, AttractLoopVideo{"blue", 2, blue}}, host, "UTC");
    int failures = 0;
    player->playbackFailureHandler = [&] { ++failures; };
    const auto first = host->currentItem();
    ASSERT_TRUE(first);
    player->play();
    // Ready, resynchronised (new items), then on to the other clip with the first queued behind.
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return host->status() == QueuePlayerStatus::readyToPlay; }, 60s));
    const auto rebuilt = host->items();
    ASSERT_EQ(rebuilt.size(), 2u);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return host->currentItem() == rebuilt[1]; }, 60s));
    EXPECT_EQ(host->items(), (std::vector<QueuePlayerItemPtr>{rebuilt[1], rebuilt[0]}));
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return host->currentItem() == rebuilt[0]; }, 60s));
    EXPECT_EQ(host->items(), rebuilt);
    EXPECT_TRUE(host->isPlaying());
    EXPECT_EQ(failures, 0);
}

TEST(SyncedQueuePlayer, SeeksToTheClocksWholeMillisecond)
{
    // Every offset of the first 10 s of the loop, one millisecond apart.
    Loop loop(newYork(0, 0, 0), {video("a", 200)});
    auto player = loop.make();
    int wrong = 0;
    std::string firstWrong;
    for (std::int64_t t = 0; t < 10'000; ++t) {
        loop.fake->setStatus(QueuePlayerStatus::unknown);
        loop.fake->setStatus(QueuePlayerStatus::readyToPlay);
        const auto seeks = seeksOf(loop.fake->currentItem());
        if (seeks != std::vector<MediaTime>{{t, 1000}}) {
            if (wrong++ == 0)
                firstWrong = std::to_string(t) + " ms sought to "
                    + (seeks.empty() ? std::string("nothing") : std::to_string(seeks.front().value));
        }
        loop.clock.advance(1ms);
    }
    EXPECT_EQ(wrong, 0) << firstWrong;
}

TEST(VideoHostQueuePlayer, AtTheEndOfAnItemItAdvancesPausesOrDoesNothingAsAsked)
{
    const testsupport::media::GStreamerWarnings warnings;
    testsupport::TempFolder folder;
    const auto red = testsupport::media::encodeVideo(folder.path(), "red", 0.5, "red").string();
    const auto blue = testsupport::media::encodeVideo(folder.path(), "blue", 0.5, "blue").string();
    struct Case {
        const char* what;
        ActionAtItemEnd action;
    };
    const Case cases[] = {
        {"pause", ActionAtItemEnd::pause},
        {"none", ActionAtItemEnd::none},
        {"advance", ActionAtItemEnd::advance},
    };
    for (const auto& c : cases) {
        auto player = makeVideoHostQueuePlayer();
        ASSERT_TRUE(player);
        player->setActionAtItemEnd(c.action);
        const auto first = player->makeItem(red);
        const auto second = player->makeItem(blue);
        player->append(first);
        player->append(second);
        int ends = 0;
        auto counting = platform::NotificationCenter::defaultCenter().observe(
            QueuePlayer::itemDidPlayToEndNotification(), {}, std::nullopt, [&](const auto&) { ++ends; });
        player->play();
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return ends == 1; }, 60s)) << c.what;
        if (c.action == ActionAtItemEnd::advance) {
            EXPECT_EQ(player->currentItem(), second);
            // Past the last item the queue is empty.
            EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return ends == 2; }, 60s));
            testsupport::runMainLoopUntil([] { return false; }, 200ms);
            EXPECT_TRUE(player->items().empty());
            EXPECT_FALSE(player->currentItem());
            continue;
        }
        testsupport::runMainLoopUntil([] { return false; }, 1s);
        EXPECT_EQ(ends, 1) << c.what << ": nothing more plays";
        EXPECT_EQ(player->items(), (std::vector<QueuePlayerItemPtr>{first, second})) << c.what;
        EXPECT_EQ(player->isPlaying(), c.action == ActionAtItemEnd::none) << c.what;
        EXPECT_NEAR(first->currentTime().seconds(), 0.5, 0.1) << c.what << ": on its last frame";
    }
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{});
}
