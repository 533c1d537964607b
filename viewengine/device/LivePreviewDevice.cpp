#include "viewengine/device/LivePreviewDevice.h"

#include <array>
#include <cstddef>

namespace vitrane::ui {

namespace {

constexpr std::size_t position(LivePreviewDevice device)
{
    return static_cast<std::size_t>(device);
}

constexpr std::array<std::string_view, 10> displayNames{"Compact Phone", "Standard Phone", "Tall Phone", "Large Phone",
    "Max Phone", "Compact Tablet", "Standard Tablet", "Medium Tablet", "Large Tablet", "Wide Tablet"};

// Portrait widths of the ten devices, then their heights, in points.
constexpr std::array<double, 20> screenLengths{375, 390, 393, 428, 430, 744, 820, 834, 1024, 1032, //
    667, 844, 852, 926, 932, 1133, 1180, 1194, 1366, 1376};

} // namespace

std::string_view displayName(LivePreviewDevice device)
{
    return displayNames[position(device)];
}

bool isPhone(LivePreviewDevice device)
{
    return position(device) < 5;
}

std::string_view symbolName(LivePreviewDevice device)
{
    return isPhone(device) ? "device.phone" : "device.tablet";
}

platform::ui::Size screenSize(LivePreviewDevice device)
{
    return {screenLengths[position(device)], screenLengths[position(device) + 10]};
}

} // namespace vitrane::ui
