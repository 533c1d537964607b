#pragma once

#include <cstdint>

namespace platform::ui {

// How smoothly a raster picture is resampled when drawn at another size: the nearest pixel, then
// ever finer filters.
enum class ImageInterpolation : std::uint8_t { none, low, medium, high };

} // namespace platform::ui
