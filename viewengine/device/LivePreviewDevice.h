#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {

// The devices a content builder can lay a page out for: five phones, then five tablets. The raw
// value is the device identifier (the device type text and the JSON form).
enum class LivePreviewDevice {
    phoneCompact,
    phoneStandard,
    phoneTall,
    phoneLarge,
    phoneMax,
    tabletCompact,
    tabletStandard,
    tabletMedium,
    tabletLarge,
    tabletWide,
};

constexpr auto rawValues(LivePreviewDevice)
{
    using D = LivePreviewDevice;
    return foundation::rawValueTable<LivePreviewDevice>({
        {D::phoneCompact, "phoneCompact"},
        {D::phoneStandard, "phoneStandard"},
        {D::phoneTall, "phoneTall"},
        {D::phoneLarge, "phoneLarge"},
        {D::phoneMax, "phoneMax"},
        {D::tabletCompact, "tabletCompact"},
        {D::tabletStandard, "tabletStandard"},
        {D::tabletMedium, "tabletMedium"},
        {D::tabletLarge, "tabletLarge"},
        {D::tabletWide, "tabletWide"},
    });
}

// The device the player lays pages out for unless a builder chooses another (a phone).
inline constexpr LivePreviewDevice defaultPreviewDevice = LivePreviewDevice::phoneStandard;

// The device's name for people ("Standard Phone").
std::string_view displayName(LivePreviewDevice device);
// True for the five phones.
bool isPhone(LivePreviewDevice device);
// The symbol image of a phone or a tablet.
std::string_view symbolName(LivePreviewDevice device);
// The screen size in points, held in portrait.
platform::ui::Size screenSize(LivePreviewDevice device);

} // namespace vitrane::ui
