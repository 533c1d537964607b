#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"

namespace platform::ui {
struct AxisSet;
}

namespace vitrane::ui {

// The axes a view-that-fits container tries its children along. Written as a one-of object whose
// only key is the case name ({"vertical": {}}), not as a string.
enum class AxisOptions { both, horizontal, vertical };

constexpr auto oneOfKeys(AxisOptions)
{
    return foundation::rawValueTable<AxisOptions>(
        {{AxisOptions::both, "both"}, {AxisOptions::horizontal, "horizontal"}, {AxisOptions::vertical, "vertical"}});
}

std::string_view displayName(AxisOptions options);
platform::ui::AxisSet axisSet(AxisOptions options);

} // namespace vitrane::ui
