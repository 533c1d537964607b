#pragma once

#include <optional>

#include "platform/ui/graphics/Geometry.h"

namespace platform::media {

// What a player tells about the item it is at: the natural size of the item's first video track.
// Views that size themselves by their video ask it whenever they are evaluated.
class CurrentItemVideoSize {
public:
    virtual ~CurrentItemVideoSize() = default;

    // In points (square pixels). None without a current item, for an item without a video track,
    // and while the item's tracks are not known yet.
    virtual std::optional<ui::Size> currentItemVideoSize() const = 0;

protected:
    CurrentItemVideoSize() = default;
    CurrentItemVideoSize(const CurrentItemVideoSize&) = default;
    CurrentItemVideoSize& operator=(const CurrentItemVideoSize&) = default;
};

} // namespace platform::media
