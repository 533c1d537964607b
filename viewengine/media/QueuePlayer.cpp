#include "viewengine/media/QueuePlayer.h"

#include <cmath>
#include <limits>

namespace vitrane::ui {

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale)
{
    const double units = std::trunc(seconds * timescale);
    // 2^63 is the first value that no longer fits.
    if (timescale <= 0 || !std::isfinite(units) || std::fabs(units) >= 9.2233720368547758e18)
        return invalid();
    return {static_cast<std::int64_t>(units), timescale};
}

const std::string& QueuePlayer::itemDidPlayToEndNotification()
{
    static const std::string name = "AVPlayerItemDidPlayToEndTimeNotification";
    return name;
}

platform::AnyCancellable observeItemStatusIn(ItemStatusObservers& observers, const QueuePlayerItemPtr& item,
    std::function<void(QueuePlayerItemStatus, QueuePlayerItemStatus)> observer)
{
    std::weak_ptr<QueuePlayerItem> weakItem = item;
    return observers.add([weakItem, observer = std::move(observer)](
                             const QueuePlayerItemPtr& changed, QueuePlayerItemStatus old, QueuePlayerItemStatus now) {
        if (changed && weakItem.lock() == changed)
            observer(old, now);
    });
}

void QueuePlayer::replaceCurrentItem(QueuePlayerItemPtr item)
{
    removeAllItems();
    if (item)
        append(std::move(item));
}

void QueuePlayer::seek(MediaTime time)
{
    if (auto item = currentItem())
        item->seek(time);
}

} // namespace vitrane::ui
