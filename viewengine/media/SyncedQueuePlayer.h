#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "viewengine/media/AttractLoopPlaylist.h"
#include "viewengine/media/QueuePlayer.h"

namespace vitrane::ui {

// Where the attract loop stands on the wall clock: the list rotated so that it starts with the
// video playing now, and the offset into that video in milliseconds. The loop is taken to have
// started at local midnight and to have repeated since.
struct ClockPosition {
    std::vector<AttractLoopVideo> videos;
    double offsetMilliseconds = 0;
};

// The clock position of a list at a wall time, midnight taken in the time zone named (an ICU or
// Olson identifier; empty for the system's). A list whose length is not a positive finite number,
// or that holds a negative or NaN duration, gives offset 0 with the list as it was.
ClockPosition clockPosition(
    std::vector<AttractLoopVideo> videos, std::chrono::system_clock::time_point now, const std::string& timeZone = {});

// Plays the attract loop in a queue player so that every unit with the same list, clock and time
// zone shows the same frame at the same moment. The queue is circular: an item that has finished
// is rewound and queued again behind the others. The first time the player becomes ready its queue
// is rebuilt from the list and its first item sought to the clock position; the first time the
// list's first video comes up again afterwards it is re-aligned once more. A failure (the player or
// the current item failing, a queued asset of exactly 0 seconds) runs the failure handler once and
// stops the recycling. Main thread only; observations hold the player weakly.
class SyncedQueuePlayer : public std::enable_shared_from_this<SyncedQueuePlayer> {
public:
    static const std::string& shouldSynchronizeWithScreenSaverNotification();
    static const std::string& setOpacityNotification();

    // The only way to make one: the list (one video is queued twice, so that there is always a
    // next item), the queue player that plays it and the time zone of the clock (empty: the
    // system's). Builds the queue in clock order and observes it; does not play.
    static std::shared_ptr<SyncedQueuePlayer> make(
        std::vector<AttractLoopVideo> videos, std::shared_ptr<QueuePlayer> player, std::string timeZone = {});

    SyncedQueuePlayer(const SyncedQueuePlayer&) = delete;
    SyncedQueuePlayer& operator=(const SyncedQueuePlayer&) = delete;

    QueuePlayer& player() { return *player_; }
    const QueuePlayer& player() const { return *player_; }
    const std::shared_ptr<QueuePlayer>& sharedPlayer() const { return player_; }
    void play() { player_->play(); }
    void pause() { player_->pause(); }

    const std::vector<AttractLoopVideo>& allVideos() const { return allVideos_; }
    // Replaces the list; the queue stays as it is.
    void replaceVideos(std::vector<AttractLoopVideo> videos);

    std::function<void()> playbackFailureHandler;
    bool shouldPlayerItemSeekTime = false;

    // Continues the other player's playback: this queue emptied, then filled with new items of
    // the other's assets, its first item at the other's first item's time, with its mute flag,
    // action at item end and rate, playing. The list is the caller's to set.
    void synchronize(const SyncedQueuePlayer& other);

    // Announces this player (and its list) to the interstitial players.
    void shareWithInterstitial();
    // Asks the interstitial players to draw at this opacity.
    static void setInterstitialOpacity(double opacity);

    // The clock position of a list now (the current clock, this player's time zone).
    ClockPosition clockPosition(std::vector<AttractLoopVideo> videos) const;

private:
    SyncedQueuePlayer(std::shared_ptr<QueuePlayer> player, std::string timeZone);

    std::vector<QueuePlayerItemPtr> makePlayerItems() const;
    void observePlayback();
    void dropObservations();
    void playerStatusChanged(QueuePlayerStatus status);
    void playerBecameReady();
    void resynchronize();
    void currentItemChanged(const QueuePlayerItemPtr& old, const QueuePlayerItemPtr& now);
    void playbackFailed();
    void seekToClock(QueuePlayerItem& item, double offsetMilliseconds) const;

    std::shared_ptr<QueuePlayer> player_;
    std::string timeZone_;
    platform::AnyCancellable currentItemObservation_;
    platform::AnyCancellable playerStatusObservation_;
    platform::AnyCancellable currentItemStatusObservation_;
    std::vector<AttractLoopVideo> allVideos_;
};

} // namespace vitrane::ui
