#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// How the display is held; nodes key their orientation variations by it.
enum class DeviceOrientation { portrait, landscape };

constexpr auto rawValues(DeviceOrientation)
{
    return foundation::rawValueTable<DeviceOrientation>(
        {{DeviceOrientation::portrait, "Portrait"}, {DeviceOrientation::landscape, "Landscape"}});
}

} // namespace vitrane::ui
