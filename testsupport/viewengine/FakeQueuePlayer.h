#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewengine/media/QueuePlayer.h"

namespace testsupport {

// A queue player without pictures for tests: assets last what the test scripts (by URL), time
// runs on the current platform::Clock (install a ManualClock and advance it; the end of an item
// then arrives on the main queue), and the player's and items' statuses change when the test
// says so. Items keep the seeks asked of them. Behaves like a queue player otherwise: appending to
// an empty queue makes the item current, the end of an item posts the end notification and, when
// the player advances, moves to the next item (the finished one leaves the queue).
class FakeQueuePlayer final : public vitrane::ui::QueuePlayer, public std::enable_shared_from_this<FakeQueuePlayer> {
public:
    class Item final : public vitrane::ui::QueuePlayerItem {
    public:
        Item(std::string url, std::optional<double> assetDuration);

        std::string assetURL() const override { return url_; }
        std::optional<double> assetDuration() const override { return assetDuration_; }
        vitrane::ui::QueuePlayerItemStatus status() const override { return status_; }
        void seek(vitrane::ui::MediaTime time) override;
        void cancelPendingSeeks() override { ++cancelledSeeks; }
        vitrane::ui::MediaTime currentTime() const override;
        vitrane::ui::MediaTime duration() const override;

        // Every seek asked, in order.
        std::vector<vitrane::ui::MediaTime> seeks;
        int cancelledSeeks = 0;

    private:
        friend class FakeQueuePlayer;
        double position() const;

        std::string url_;
        std::optional<double> assetDuration_;
        vitrane::ui::QueuePlayerItemStatus status_ = vitrane::ui::QueuePlayerItemStatus::unknown;
        std::weak_ptr<FakeQueuePlayer> player_;
        // Seconds into the item when it was last set, and the uptime since when it runs.
        double position_ = 0;
    };

    static std::shared_ptr<FakeQueuePlayer> make(std::map<std::string, double> durations = {});

    // Asset lengths by URL; an asset not listed lasts 10 seconds.
    std::map<std::string, double> durations;

    // Scripted changes, reported to the observers.
    void setStatus(vitrane::ui::QueuePlayerStatus status);
    void setItemStatus(const vitrane::ui::QueuePlayerItemPtr& item, vitrane::ui::QueuePlayerItemStatus status);
    // The current item has played to its end now, whatever its time says.
    void finishCurrentItem();
    std::shared_ptr<Item> current() const;
    std::vector<std::string> queuedURLs() const;

    vitrane::ui::QueuePlayerItemPtr makeItem(const std::string& url) override;
    vitrane::ui::QueuePlayerItemPtr makeItem(const vitrane::ui::QueuePlayerItem& sameAssetAs) override;
    void append(vitrane::ui::QueuePlayerItemPtr item) override;
    void removeAllItems() override;
    std::vector<vitrane::ui::QueuePlayerItemPtr> items() const override;
    vitrane::ui::QueuePlayerItemPtr currentItem() const override;
    vitrane::ui::QueuePlayerStatus status() const override { return status_; }
    vitrane::ui::ActionAtItemEnd actionAtItemEnd() const override { return actionAtItemEnd_; }
    void setActionAtItemEnd(vitrane::ui::ActionAtItemEnd action) override { actionAtItemEnd_ = action; }
    bool isMuted() const override { return muted_; }
    void setMuted(bool muted) override { muted_ = muted; }
    double rate() const override { return rate_; }
    void setRate(double rate) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override { return playing_; }

    [[nodiscard]] platform::AnyCancellable observeCurrentItem(
        std::function<void(const vitrane::ui::QueuePlayerItemPtr&, const vitrane::ui::QueuePlayerItemPtr&)> observer)
        override;
    [[nodiscard]] platform::AnyCancellable observeStatus(
        std::function<void(vitrane::ui::QueuePlayerStatus, vitrane::ui::QueuePlayerStatus)> observer) override;
    [[nodiscard]] platform::AnyCancellable observeItemStatus(const vitrane::ui::QueuePlayerItemPtr& item,
        std::function<void(vitrane::ui::QueuePlayerItemStatus, vitrane::ui::QueuePlayerItemStatus)> observer) override;

private:
    FakeQueuePlayer() = default;
    bool runs(const Item& item) const;
    // Fixes the current item's position at now and waits for its end again.
    void restart();
    void scheduleEnd();
    void itemEnded(unsigned generation);
    void makeCurrent(const vitrane::ui::QueuePlayerItemPtr& old);

    std::vector<std::shared_ptr<Item>> queue_;
    vitrane::ui::QueuePlayerStatus status_ = vitrane::ui::QueuePlayerStatus::unknown;
    vitrane::ui::ActionAtItemEnd actionAtItemEnd_ = vitrane::ui::ActionAtItemEnd::advance;
    bool muted_ = false;
    bool playing_ = false;
    double rate_ = 1;
    double runningSince_ = 0; // uptime in seconds when the current item started running
    unsigned generation_ = 0;
    vitrane::ui::ObserverList<vitrane::ui::QueuePlayerItemPtr, vitrane::ui::QueuePlayerItemPtr> currentItemObservers_;
    vitrane::ui::ObserverList<vitrane::ui::QueuePlayerStatus, vitrane::ui::QueuePlayerStatus> statusObservers_;
    vitrane::ui::ItemStatusObservers itemStatusObservers_;
};

} // namespace testsupport
