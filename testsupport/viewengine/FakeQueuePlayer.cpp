#include "testsupport/viewengine/FakeQueuePlayer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Clock.h"

namespace testsupport {

using vitrane::ui::MediaTime;
using vitrane::ui::QueuePlayerItemPtr;
using vitrane::ui::QueuePlayerItemStatus;
using vitrane::ui::QueuePlayerStatus;

namespace {

double uptimeSeconds()
{
    return std::chrono::duration<double>(platform::Clock::current().uptime()).count();
}

} // namespace

FakeQueuePlayer::Item::Item(std::string url, std::optional<double> assetDuration)
    : url_(std::move(url))
    , assetDuration_(assetDuration)
{
}

double FakeQueuePlayer::Item::position() const
{
    auto player = player_.lock();
    double seconds = position_;
    if (player && player->runs(*this))
        seconds += (uptimeSeconds() - player->runningSince_) * player->rate_;
    return std::min(seconds, assetDuration_.value_or(seconds));
}

void FakeQueuePlayer::Item::seek(MediaTime time)
{
    seeks.push_back(time);
    if (!time.isValid())
        return;
    position_ = std::clamp(time.seconds(), 0.0, assetDuration_.value_or(time.seconds()));
    if (auto player = player_.lock(); player && player->runs(*this))
        player->restart();
}

MediaTime FakeQueuePlayer::Item::currentTime() const
{
    return MediaTime::fromSeconds(position(), 1'000'000);
}

MediaTime FakeQueuePlayer::Item::duration() const
{
    return assetDuration_ ? MediaTime::fromSeconds(*assetDuration_, 1'000'000) : MediaTime::invalid();
}

std::shared_ptr<FakeQueuePlayer> FakeQueuePlayer::make(std::map<std::string, double> durations)
{
    std::shared_ptr<FakeQueuePlayer> made(new FakeQueuePlayer());
    made->durations = std::move(durations);
    return made;
}

bool FakeQueuePlayer::runs(const Item& item) const
{
    return playing_ && !queue_.empty() && queue_.front().get() == &item;
}

void FakeQueuePlayer::restart()
{
    runningSince_ = uptimeSeconds();
    scheduleEnd();
}

void FakeQueuePlayer::scheduleEnd()
{
    const unsigned generation = ++generation_;
    auto item = current();
    if (!playing_ || !item || !(rate_ > 0) || !item->assetDuration_)
        return;
    const double remaining = std::max(0.0, (*item->assetDuration_ - item->position()) / rate_);
    std::weak_ptr<FakeQueuePlayer> weak = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(remaining, [weak, generation] {
        if (auto self = weak.lock(); self && self->generation_ == generation)
            self->finishCurrentItem();
    });
}

void FakeQueuePlayer::setStatus(QueuePlayerStatus status)
{
    if (status == status_)
        return;
    const auto old = std::exchange(status_, status);
    statusObservers_.notify(old, status);
}

void FakeQueuePlayer::setItemStatus(const QueuePlayerItemPtr& item, QueuePlayerItemStatus status)
{
    auto* fake = dynamic_cast<Item*>(item.get());
    if (!fake || fake->status_ == status)
        return;
    const auto old = std::exchange(fake->status_, status);
    itemStatusObservers_.notify(item, old, status);
}

void FakeQueuePlayer::finishCurrentItem()
{
    auto item = current();
    if (!item)
        return;
    ++generation_;
    item->position_ = item->assetDuration_.value_or(item->position());
    platform::NotificationCenter::defaultCenter().post(
        itemDidPlayToEndNotification(), platform::AnyObject(QueuePlayerItemPtr(item)));
    if (current() != item)
        return; // an observer changed the queue
    switch (actionAtItemEnd_) {
    case vitrane::ui::ActionAtItemEnd::advance: {
        queue_.erase(queue_.begin());
        makeCurrent(item);
        break;
    }
    case vitrane::ui::ActionAtItemEnd::pause:
        playing_ = false;
        break;
    case vitrane::ui::ActionAtItemEnd::none:
        break;
    }
}

std::shared_ptr<FakeQueuePlayer::Item> FakeQueuePlayer::current() const
{
    return queue_.empty() ? nullptr : queue_.front();
}

std::vector<std::string> FakeQueuePlayer::queuedURLs() const
{
    std::vector<std::string> urls;
    for (const auto& item : queue_)
        urls.push_back(item->url_);
    return urls;
}

QueuePlayerItemPtr FakeQueuePlayer::makeItem(const std::string& url)
{
    const auto found = durations.find(url);
    auto item = std::make_shared<Item>(url, found == durations.end() ? 10.0 : found->second);
    item->player_ = weak_from_this();
    return item;
}

QueuePlayerItemPtr FakeQueuePlayer::makeItem(const vitrane::ui::QueuePlayerItem& sameAssetAs)
{
    auto item = std::make_shared<Item>(sameAssetAs.assetURL(), sameAssetAs.assetDuration());
    item->player_ = weak_from_this();
    return item;
}

void FakeQueuePlayer::makeCurrent(const QueuePlayerItemPtr& old)
{
    QueuePlayerItemPtr now = current();
    if (playing_)
        restart();
    if (old != now)
        currentItemObservers_.notify(old, now);
}

void FakeQueuePlayer::append(QueuePlayerItemPtr item)
{
    auto fake = std::dynamic_pointer_cast<Item>(item);
    if (!fake)
        return;
    // An item belongs to one queue place at a time.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), fake), queue_.end());
    fake->player_ = weak_from_this();
    queue_.push_back(fake);
    if (queue_.size() == 1)
        makeCurrent(nullptr);
}

void FakeQueuePlayer::removeAllItems()
{
    QueuePlayerItemPtr old = current();
    if (auto item = current(); item && playing_)
        item->position_ = item->position();
    queue_.clear();
    ++generation_;
    if (old)
        currentItemObservers_.notify(old, QueuePlayerItemPtr());
}

std::vector<QueuePlayerItemPtr> FakeQueuePlayer::items() const
{
    return {queue_.begin(), queue_.end()};
}

QueuePlayerItemPtr FakeQueuePlayer::currentItem() const
{
    return current();
}

void FakeQueuePlayer::setRate(double rate)
{
    if (auto item = current(); item && playing_)
        item->position_ = item->position();
    rate_ = rate;
    if (playing_)
        restart();
}

void FakeQueuePlayer::play()
{
    if (playing_)
        return;
    playing_ = true;
    restart();
}

void FakeQueuePlayer::pause()
{
    if (auto item = current(); item && playing_)
        item->position_ = item->position();
    playing_ = false;
    ++generation_;
}

platform::AnyCancellable FakeQueuePlayer::observeCurrentItem(
    std::function<void(const QueuePlayerItemPtr&, const QueuePlayerItemPtr&)> observer)
{
    return currentItemObservers_.add(std::move(observer));
}

platform::AnyCancellable FakeQueuePlayer::observeStatus(
    std::function<void(QueuePlayerStatus, QueuePlayerStatus)> observer)
{
    return statusObservers_.add(std::move(observer));
}

platform::AnyCancellable FakeQueuePlayer::observeItemStatus(
    const QueuePlayerItemPtr& item, std::function<void(QueuePlayerItemStatus, QueuePlayerItemStatus)> observer)
{
    return observeItemStatusIn(itemStatusObservers_, item, std::move(observer));
}

} // namespace testsupport
