#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// How a video fills its node's frame: covering it and cropping what overflows, or shown whole
// inside it; both keep the video's aspect ratio.
enum class VideoLayout { fill, fit };

constexpr auto rawValues(VideoLayout)
{
    return foundation::rawValueTable<VideoLayout>({{VideoLayout::fill, "Fill"}, {VideoLayout::fit, "Fit"}});
}

// Which kind of playback a video node asks for.
enum class VideoType { regular, customPlayback, interstitial };

constexpr auto rawValues(VideoType)
{
    return foundation::rawValueTable<VideoType>({{VideoType::regular, "Regular"},
        {VideoType::customPlayback, "Custom Playback"}, {VideoType::interstitial, "Interstitial"}});
}

} // namespace vitrane::ui
