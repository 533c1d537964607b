#include "viewengine/media/VideoHostQueuePlayer.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "platform/media/VideoHost.h"
#include "platform/notifications/NotificationCenter.h"

namespace vitrane::ui {

namespace {

using platform::media::ItemEndAction;
using platform::media::PlayerStatus;
using platform::media::VideoHost;

ItemEndAction hostEndAction(ActionAtItemEnd action)
{
    switch (action) {
    case ActionAtItemEnd::advance:
        return ItemEndAction::advance;
    case ActionAtItemEnd::pause:
        return ItemEndAction::pause;
    case ActionAtItemEnd::none:
        return ItemEndAction::none;
    }
    return ItemEndAction::advance;
}

class HostPlayer;

class HostItem final : public QueuePlayerItem {
public:
    HostItem(std::string url, std::weak_ptr<HostPlayer> player)
        : url_(std::move(url))
        , player_(std::move(player))
    {
    }

    std::string assetURL() const override { return url_; }
    std::optional<double> assetDuration() const override
    {
        if (!durationRead_) {
            durationRead_ = true;
            assetDuration_ = VideoHost::itemDuration(url_);
        }
        return assetDuration_;
    }
    QueuePlayerItemStatus status() const override;
    void seek(MediaTime time) override;
    void cancelPendingSeeks() override { }
    MediaTime currentTime() const override;
    MediaTime duration() const override;

    // Where the item starts when it becomes current.
    double startAt = 0;
    QueuePlayerItemStatus lastStatus = QueuePlayerItemStatus::unknown;

private:
    bool isCurrent() const;

    std::string url_;
    std::weak_ptr<HostPlayer> player_;
    mutable bool durationRead_ = false;
    mutable std::optional<double> assetDuration_;
};

class HostPlayer final : public QueuePlayer, public std::enable_shared_from_this<HostPlayer> {
public:
    explicit HostPlayer(std::shared_ptr<VideoHost> host)
        : host_(std::move(host))
    {
    }

    void connect()
    {
        std::weak_ptr<HostPlayer> weak = weak_from_this();
        host_->setStatusHandler([weak](PlayerStatus status) {
            if (auto self = weak.lock())
                self->hostStatusChanged(status);
        });
        host_->setCurrentItemChangeHandler([weak](const std::string&, const std::string&) {
            if (auto self = weak.lock())
                self->movedOn();
        });
        host_->setEndOfItemHandler([weak](const std::string&) {
            if (auto self = weak.lock(); self && !self->queue_.empty()) {
                QueuePlayerItemPtr item = self->queue_.front();
                platform::NotificationCenter::defaultCenter().post(
                    itemDidPlayToEndNotification(), platform::AnyObject(item));
                // Advancing past the last item leaves the queue empty; the host does the rest.
                if (self->action_ == ActionAtItemEnd::advance && self->queue_.size() == 1
                    && self->queue_.front() == item)
                    self->removeAllItems();
            }
        });
    }

    const std::shared_ptr<VideoHost>& host() const { return host_; }
    bool isCurrent(const HostItem& item) const { return !queue_.empty() && queue_.front().get() == &item; }

    QueuePlayerItemPtr makeItem(const std::string& url) override
    {
        return std::make_shared<HostItem>(url, weak_from_this());
    }
    QueuePlayerItemPtr makeItem(const QueuePlayerItem& sameAssetAs) override
    {
        return makeItem(sameAssetAs.assetURL());
    }

    void append(QueuePlayerItemPtr item) override
    {
        auto hostItem = std::dynamic_pointer_cast<HostItem>(item);
        if (!hostItem)
            return;
        queue_.push_back(hostItem);
        host_->append(hostItem->assetURL());
        if (queue_.size() == 1) {
            startCurrent();
            notifyCurrentItem(nullptr, item);
        }
    }

    void removeAllItems() override
    {
        QueuePlayerItemPtr old = queue_.empty() ? nullptr : queue_.front();
        queue_.clear();
        host_->removeAllItems();
        if (old)
            notifyCurrentItem(old, nullptr);
    }

    std::vector<QueuePlayerItemPtr> items() const override { return {queue_.begin(), queue_.end()}; }
    QueuePlayerItemPtr currentItem() const override { return queue_.empty() ? nullptr : queue_.front(); }
    QueuePlayerStatus status() const override { return status_; }
    ActionAtItemEnd actionAtItemEnd() const override { return action_; }
    void setActionAtItemEnd(ActionAtItemEnd action) override
    {
        action_ = action;
        host_->setItemEndAction(hostEndAction(action));
    }
    bool isMuted() const override { return host_->isMuted(); }
    void setMuted(bool muted) override { host_->setMuted(muted); }
    double rate() const override { return host_->rate(); }
    void setRate(double rate) override { host_->setRate(rate); }
    void play() override { host_->play(); }
    void pause() override { host_->pause(); }
    bool isPlaying() const override { return host_->isPlaying(); }

    platform::AnyCancellable observeCurrentItem(
        std::function<void(const QueuePlayerItemPtr&, const QueuePlayerItemPtr&)> observer) override
    {
        return currentItemObservers_.add(std::move(observer));
    }
    platform::AnyCancellable observeStatus(std::function<void(QueuePlayerStatus, QueuePlayerStatus)> observer) override
    {
        return statusObservers_.add(std::move(observer));
    }
    platform::AnyCancellable observeItemStatus(const QueuePlayerItemPtr& item,
        std::function<void(QueuePlayerItemStatus, QueuePlayerItemStatus)> observer) override
    {
        return observeItemStatusIn(itemStatusObservers_, item, std::move(observer));
    }

private:
    void notifyCurrentItem(const QueuePlayerItemPtr& old, const QueuePlayerItemPtr& now)
    {
        currentItemObservers_.notify(old, now);
    }

    // The host loads a new current item from its start: take it to where it was sought.
    void startCurrent()
    {
        if (!queue_.empty() && queue_.front()->startAt > 0)
            host_->seek(queue_.front()->startAt);
    }

    void movedOn()
    {
        if (queue_.empty())
            return;
        QueuePlayerItemPtr old = queue_.front();
        queue_.pop_front();
        if (queue_.empty())
            return;
        startCurrent();
        notifyCurrentItem(old, queue_.front());
    }

    void hostStatusChanged(PlayerStatus status)
    {
        if (queue_.empty())
            return;
        auto item = queue_.front();
        const auto itemStatus
            = status == PlayerStatus::failed ? QueuePlayerItemStatus::failed : QueuePlayerItemStatus::readyToPlay;
        const auto oldItemStatus = std::exchange(item->lastStatus, itemStatus);
        // The player is ready once, when its first item is; an item failing is the item's failure.
        if (status == PlayerStatus::readyToPlay && status_ == QueuePlayerStatus::unknown) {
            status_ = QueuePlayerStatus::readyToPlay;
            statusObservers_.notify(QueuePlayerStatus::unknown, QueuePlayerStatus::readyToPlay);
        }
        if (oldItemStatus != itemStatus && !queue_.empty() && queue_.front() == item)
            itemStatusObservers_.notify(QueuePlayerItemPtr(item), oldItemStatus, itemStatus);
    }

    std::shared_ptr<VideoHost> host_;
    std::deque<std::shared_ptr<HostItem>> queue_;
    QueuePlayerStatus status_ = QueuePlayerStatus::unknown;
    ActionAtItemEnd action_ = ActionAtItemEnd::advance;
    ObserverList<QueuePlayerItemPtr, QueuePlayerItemPtr> currentItemObservers_;
    ObserverList<QueuePlayerStatus, QueuePlayerStatus> statusObservers_;
    ItemStatusObservers itemStatusObservers_;
};

bool HostItem::isCurrent() const
{
    auto player = player_.lock();
    return player && player->isCurrent(*this);
}

QueuePlayerItemStatus HostItem::status() const
{
    return lastStatus;
}

void HostItem::seek(MediaTime time)
{
    if (!time.isValid())
        return;
    startAt = std::max(0.0, time.seconds());
    if (isCurrent())
        player_.lock()->host()->seek(startAt);
}

MediaTime HostItem::currentTime() const
{
    if (isCurrent())
        return MediaTime::fromSeconds(player_.lock()->host()->currentTime(), 1'000'000);
    return MediaTime::fromSeconds(startAt, 1'000'000);
}

MediaTime HostItem::duration() const
{
    if (isCurrent()) {
        if (auto seconds = player_.lock()->host()->duration())
            return MediaTime::fromSeconds(*seconds, 1'000'000);
    }
    return MediaTime::invalid();
}

} // namespace

std::shared_ptr<QueuePlayer> makeVideoHostQueuePlayer()
{
    auto host = VideoHost::create();
    if (!host)
        return nullptr;
    auto player = std::make_shared<HostPlayer>(std::move(host));
    player->connect();
    return player;
}

std::shared_ptr<platform::media::VideoHost> videoHostOf(const QueuePlayer& player)
{
    const auto* hostPlayer = dynamic_cast<const HostPlayer*>(&player);
    return hostPlayer ? hostPlayer->host() : nullptr;
}

} // namespace vitrane::ui
