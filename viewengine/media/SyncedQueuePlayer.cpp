#include "viewengine/media/SyncedQueuePlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <unicode/ucal.h>

#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"

namespace vitrane::ui {

namespace {

// Local midnight of the day of `now` in the zone, in milliseconds since 1970; none when the
// calendar cannot give it.
std::optional<double> startOfDay(std::chrono::system_clock::time_point now, const std::string& timeZone)
{
    std::u16string zone(timeZone.begin(), timeZone.end());
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(timeZone.empty() ? nullptr : reinterpret_cast<const UChar*>(zone.c_str()),
        timeZone.empty() ? 0 : static_cast<int32_t>(zone.size()), "en_US_POSIX", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status) || !calendar)
        return std::nullopt;
    const double nowMilliseconds = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    ucal_setMillis(calendar, nowMilliseconds, &status);
    const int32_t year = ucal_get(calendar, UCAL_EXTENDED_YEAR, &status);
    const int32_t month = ucal_get(calendar, UCAL_MONTH, &status);
    const int32_t day = ucal_get(calendar, UCAL_DATE, &status);
    ucal_clear(calendar);
    ucal_set(calendar, UCAL_EXTENDED_YEAR, year);
    ucal_set(calendar, UCAL_MONTH, month);
    ucal_set(calendar, UCAL_DATE, day);
    const UDate midnight = ucal_getMillis(calendar, &status);
    ucal_close(calendar);
    if (U_FAILURE(status) || !std::isfinite(midnight))
        return std::nullopt;
    return midnight;
}

} // namespace

ClockPosition clockPosition(
    std::vector<AttractLoopVideo> videos, std::chrono::system_clock::time_point now, const std::string& timeZone)
{
    ClockPosition position{std::move(videos), 0};
    auto& list = position.videos;
    if (list.empty())
        return position;
    const auto midnight = startOfDay(now, timeZone);
    if (!midnight)
        return position;
    double loopLength = 0;
    for (const auto& video : list) {
        // A negative or NaN length would make the walk below go round forever.
        if (!(video.duration >= 0))
            return position;
        loopLength += video.duration * 1000;
    }
    if (!(loopLength > 0) || !std::isfinite(loopLength))
        return position;
    // Whole milliseconds subtracted as integers, the rest added after: through doubles of the
    // whole time since 1970, an instant a whole number of milliseconds after midnight comes out a
    // hair short of it.
    if (!(std::fabs(*midnight) < 9e15))
        return position;
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
    const auto wholeMilliseconds = std::chrono::floor<std::chrono::milliseconds>(sinceEpoch);
    const double elapsed = static_cast<double>(wholeMilliseconds.count() - static_cast<std::int64_t>(*midnight))
        + std::chrono::duration<double, std::milli>(sinceEpoch - wholeMilliseconds).count();
    double t = std::fmod(elapsed, loopLength);
    if (!std::isfinite(t))
        return position;
    // One pass at most: rounding may leave t a hair beyond the last video.
    const auto original = list;
    for (std::size_t moved = 0; moved < list.size(); ++moved) {
        const double length = list.front().duration * 1000;
        if (t <= length) {
            position.offsetMilliseconds = t;
            return position;
        }
        std::rotate(list.begin(), list.begin() + 1, list.end());
        t -= length;
    }
    list = original;
    return position;
}

const std::string& SyncedQueuePlayer::shouldSynchronizeWithScreenSaverNotification()
{
    static const std::string name = "InterstitialPlayerModel.shouldSynchronizeWithScreenSaver";
    return name;
}

const std::string& SyncedQueuePlayer::setOpacityNotification()
{
    static const std::string name = "InterstitialPlayerModel.setOpacity";
    return name;
}

SyncedQueuePlayer::SyncedQueuePlayer(std::shared_ptr<QueuePlayer> player, std::string timeZone)
    : player_(std::move(player))
    , timeZone_(std::move(timeZone))
{
}

std::shared_ptr<SyncedQueuePlayer> SyncedQueuePlayer::make(
    std::vector<AttractLoopVideo> videos, std::shared_ptr<QueuePlayer> player, std::string timeZone)
{
    std::shared_ptr<SyncedQueuePlayer> made(new SyncedQueuePlayer(std::move(player), std::move(timeZone)));
    made->player_->setActionAtItemEnd(ActionAtItemEnd::advance);
    if (videos.size() == 1)
        videos.push_back(videos.front());
    made->allVideos_ = std::move(videos);
    for (auto& item : made->makePlayerItems())
        made->player_->append(std::move(item));
    made->observePlayback();
    return made;
}

void SyncedQueuePlayer::replaceVideos(std::vector<AttractLoopVideo> videos)
{
    allVideos_ = std::move(videos);
}

ClockPosition SyncedQueuePlayer::clockPosition(std::vector<AttractLoopVideo> videos) const
{
    return vitrane::ui::clockPosition(std::move(videos), platform::Clock::current().now(), timeZone_);
}

void SyncedQueuePlayer::seekToClock(QueuePlayerItem& item, double offsetMilliseconds) const
{
    // Whole milliseconds cut from the offset itself: going through seconds would turn 1001 ms
    // into 1000.9999... and land a millisecond early.
    const double units = std::trunc(offsetMilliseconds);
    if (!std::isfinite(units) || std::fabs(units) >= 9.2233720368547758e18)
        return;
    item.seek(MediaTime{static_cast<std::int64_t>(units), 1000});
}

std::vector<QueuePlayerItemPtr> SyncedQueuePlayer::makePlayerItems() const
{
    std::vector<QueuePlayerItemPtr> items;
    if (allVideos_.empty())
        return items;
    const auto position = clockPosition(allVideos_);
    for (const auto& video : position.videos) {
        if (video.url)
            items.push_back(player_->makeItem(*video.url));
    }
    if (shouldPlayerItemSeekTime && !items.empty())
        seekToClock(*items.front(), position.offsetMilliseconds);
    return items;
}

void SyncedQueuePlayer::observePlayback()
{
    std::weak_ptr<SyncedQueuePlayer> weak = weak_from_this();
    currentItemObservation_
        = player_->observeCurrentItem([weak](const QueuePlayerItemPtr& old, const QueuePlayerItemPtr& now) {
              if (auto self = weak.lock())
                  self->currentItemChanged(old, now);
          });
    playerStatusObservation_ = player_->observeStatus([weak](QueuePlayerStatus, QueuePlayerStatus now) {
        if (auto self = weak.lock())
            self->playerStatusChanged(now);
    });
    if (auto current = player_->currentItem()) {
        currentItemStatusObservation_
            = player_->observeItemStatus(current, [weak](QueuePlayerItemStatus, QueuePlayerItemStatus now) {
                  auto self = weak.lock();
                  if (self && now == QueuePlayerItemStatus::failed)
                      self->playbackFailed();
              });
    } else {
        currentItemStatusObservation_ = {};
    }
}

void SyncedQueuePlayer::dropObservations()
{
    currentItemObservation_ = {};
    playerStatusObservation_ = {};
    currentItemStatusObservation_ = {};
}

void SyncedQueuePlayer::playerStatusChanged(QueuePlayerStatus status)
{
    switch (status) {
    case QueuePlayerStatus::readyToPlay:
        playerBecameReady();
        break;
    case QueuePlayerStatus::failed:
        playbackFailed();
        break;
    case QueuePlayerStatus::unknown:
        break;
    }
}

void SyncedQueuePlayer::playerBecameReady()
{
    for (const auto& item : player_->items()) {
        if (item->assetDuration() == 0.0) {
            playbackFailed();
            return;
        }
    }
    resynchronize();
}

void SyncedQueuePlayer::resynchronize()
{
    dropObservations();
    player_->removeAllItems();
    shouldPlayerItemSeekTime = true;
    for (auto& item : makePlayerItems())
        player_->append(std::move(item));
    observePlayback();
}

void SyncedQueuePlayer::currentItemChanged(const QueuePlayerItemPtr& old, const QueuePlayerItemPtr& now)
{
    if (!old || !now)
        return;
    dropObservations();
    const std::optional<std::string> firstURL = allVideos_.empty() ? std::nullopt : allVideos_.front().url;
    if (firstURL == now->assetURL() && shouldPlayerItemSeekTime) {
        shouldPlayerItemSeekTime = false;
        seekToClock(*now, clockPosition(allVideos_).offsetMilliseconds);
    }
    old->seek(MediaTime::zero());
    player_->append(old);
    observePlayback();
}

void SyncedQueuePlayer::playbackFailed()
{
    // The handler may let go of this player; it stays until the observations are dropped.
    auto keep = shared_from_this();
    if (playbackFailureHandler) {
        auto handler = playbackFailureHandler;
        handler();
    }
    dropObservations();
}

void SyncedQueuePlayer::synchronize(const SyncedQueuePlayer& other)
{
    dropObservations();
    player_->setMuted(other.player().isMuted());
    player_->setActionAtItemEnd(other.player().actionAtItemEnd());
    // A second announcement must not leave the first one's items in front of the new ones.
    player_->removeAllItems();
    const auto theirs = other.player().items();
    for (const auto& item : theirs)
        player_->append(player_->makeItem(*item));
    if (!theirs.empty()) {
        const auto time = theirs.front()->currentTime();
        const auto mine = player_->items();
        if (time.isValid() && !mine.empty())
            mine.front()->seek(time);
    }
    player_->setRate(other.player().rate());
    player_->play();
    observePlayback();
}

void SyncedQueuePlayer::shareWithInterstitial()
{
    platform::NotificationCenter::defaultCenter().post(shouldSynchronizeWithScreenSaverNotification(),
        platform::AnyObject(shared_from_this()), platform::UserInfo{{"videos", allVideos_}});
}

void SyncedQueuePlayer::setInterstitialOpacity(double opacity)
{
    platform::NotificationCenter::defaultCenter().post(setOpacityNotification(), platform::AnyObject::value(opacity));
}

} // namespace vitrane::ui
