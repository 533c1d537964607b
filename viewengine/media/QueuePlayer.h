#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"

namespace vitrane::ui {

// A time as a count of units of a timescale (units per second). A timescale of 0 or less is no
// time at all (not known, or not valid).
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;

    static MediaTime zero() { return {0, 1}; }
    static MediaTime invalid() { return {}; }
    // Whole units of `timescale`, cut toward zero; invalid when the seconds are not finite or out of range.
    static MediaTime fromSeconds(double seconds, std::int32_t timescale);

    bool isValid() const { return timescale > 0; }
    double seconds() const { return isValid() ? static_cast<double>(value) / timescale : 0; }
    bool operator==(const MediaTime&) const = default;
};

enum class QueuePlayerStatus { unknown, readyToPlay, failed };
enum class QueuePlayerItemStatus { unknown, readyToPlay, failed };
// What the player does when an item has played to its end.
enum class ActionAtItemEnd { advance, pause, none };

// The observers of one kind of change, for the implementations of players: each observer lives as
// long as its token, and may end its own observation or others' while it is told.
template <typename... Args> class ObserverList {
public:
    using Observer = std::function<void(Args...)>;

    [[nodiscard]] platform::AnyCancellable add(Observer observer)
    {
        const int id = ++state_->next;
        state_->observers.emplace(id, std::move(observer));
        std::weak_ptr<State> weak = state_;
        return platform::AnyCancellable([weak, id] {
            if (auto state = weak.lock())
                state->observers.erase(id);
        });
    }

    void notify(const Args&... args) const
    {
        const auto snapshot = state_->observers;
        for (const auto& [id, observer] : snapshot)
            observer(args...);
    }

private:
    struct State {
        int next = 0;
        std::map<int, Observer> observers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One entry of a player's queue, made from the asset at a URL (a file path or a URI). Items are
// objects: the same file queued twice is two items.
class QueuePlayerItem {
public:
    virtual ~QueuePlayerItem() = default;

    // The location of the item's asset.
    virtual std::string assetURL() const = 0;
    // The asset's length in seconds; none while it cannot be known.
    virtual std::optional<double> assetDuration() const = 0;
    virtual QueuePlayerItemStatus status() const = 0;
    // Sets the position the item plays from (default tolerance, no completion).
    virtual void seek(MediaTime time) = 0;
    virtual void cancelPendingSeeks() = 0;
    virtual MediaTime currentTime() const = 0;
    // The item's length; invalid while it is not known.
    virtual MediaTime duration() const = 0;

protected:
    QueuePlayerItem() = default;
};
using QueuePlayerItemPtr = std::shared_ptr<QueuePlayerItem>;

// A player reports every item's status changes to one list; an observation of one item hears
// only that item's (held weakly).
using ItemStatusObservers = ObserverList<QueuePlayerItemPtr, QueuePlayerItemStatus, QueuePlayerItemStatus>;
[[nodiscard]] platform::AnyCancellable observeItemStatusIn(ItemStatusObservers& observers,
    const QueuePlayerItemPtr& item, std::function<void(QueuePlayerItemStatus old, QueuePlayerItemStatus now)> observer);

// A player of a queue of items, played in order. Observations report changes only (never the
// value at the time they start), with the old and the new value, on the main thread; one ends
// when its token goes. At the end of an item the player posts `itemDidPlayToEndNotification` on
// the default notification centre with the item as object (`AnyObject` of the shared item).
// Main thread only.
class QueuePlayer {
public:
    static const std::string& itemDidPlayToEndNotification();

    virtual ~QueuePlayer() = default;

    // A new item of the asset at the URL, or of the same asset as another item.
    virtual QueuePlayerItemPtr makeItem(const std::string& url) = 0;
    virtual QueuePlayerItemPtr makeItem(const QueuePlayerItem& sameAssetAs) = 0;

    // Appends at the end of the queue (the first item appended to an empty queue becomes current).
    virtual void append(QueuePlayerItemPtr item) = 0;
    virtual void removeAllItems() = 0;
    // The queue, the current item first.
    virtual std::vector<QueuePlayerItemPtr> items() const = 0;
    virtual QueuePlayerItemPtr currentItem() const = 0;
    // The queue emptied, then the item alone in it (nothing for none).
    void replaceCurrentItem(QueuePlayerItemPtr item);

    virtual QueuePlayerStatus status() const = 0;
    virtual ActionAtItemEnd actionAtItemEnd() const = 0;
    virtual void setActionAtItemEnd(ActionAtItemEnd action) = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    // The playback speed asked for.
    virtual double rate() const = 0;
    virtual void setRate(double rate) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
    // Seeks the current item (nothing without one).
    void seek(MediaTime time);

    [[nodiscard]] virtual platform::AnyCancellable observeCurrentItem(
        std::function<void(const QueuePlayerItemPtr& old, const QueuePlayerItemPtr& now)> observer)
        = 0;
    [[nodiscard]] virtual platform::AnyCancellable observeStatus(
        std::function<void(QueuePlayerStatus old, QueuePlayerStatus now)> observer)
        = 0;
    [[nodiscard]] virtual platform::AnyCancellable observeItemStatus(const QueuePlayerItemPtr& item,
        std::function<void(QueuePlayerItemStatus old, QueuePlayerItemStatus now)> observer)
        = 0;

protected:
    QueuePlayer() = default;
};

} // namespace vitrane::ui
