#include "app/shell/WindowPlacement.h"

#include <algorithm>

namespace vitrane::app::windowplacement {

using platform::ui::LayoutDirection;
using platform::ui::Point;
using platform::ui::Size;
using Style = ui::WindowData::WindowStyle;
using Alignment = ui::WindowData::Alignment;

namespace {
constexpr std::uint32_t titledBit = 1;
constexpr std::uint32_t closableBit = 2;
constexpr std::uint32_t resizableBit = 8;
} // namespace

std::uint32_t styleBit(Style style)
{
    switch (style) {
    case Style::borderless:
        return 0;
    case Style::titled:
        return titledBit;
    case Style::closable:
        return closableBit;
    case Style::miniaturizable:
        return 4;
    case Style::resizable:
        return resizableBit;
    case Style::utilityWindow:
        return 0x10;
    case Style::docModalWindow:
        return 0x40;
    case Style::nonActivatingPanel:
        return 0x80;
    case Style::texturedBackground:
        return 0x100;
    case Style::unifiedTitleAndToolbar:
        return 0x1000;
    case Style::hudWindow:
        return 0x2000;
    case Style::fullscreen:
        return 0x4000;
    case Style::fullSizeContentView:
        return 0x8000;
    }
    return 0;
}

std::uint32_t styleMask(const std::vector<Style>& styles)
{
    std::uint32_t mask = 0;
    for (Style style : styles) {
        mask |= styleBit(style);
    }
    return mask;
}

Decorations decorations(std::uint32_t mask)
{
    return {(mask & titledBit) != 0, (mask & closableBit) != 0, (mask & resizableBit) != 0};
}

Size clampedResize(const ui::WindowData::Appearance::Frame& frame, Size proposed, Size current)
{
    double width = frame.fixedWidth ? current.width : proposed.width;
    double height = proposed.height;
    if (frame.fixedWidth && frame.fixedHeight) {
        height = current.height;
    } else if (frame.fixedHeight) {
        height = frame.height;
    }
    // Raised to the minimum, then lowered to the maximum (the maximum wins when they cross).
    width = std::min(std::max(width, frame.minWidth), frame.maxWidth);
    height = std::min(std::max(height, frame.minHeight), frame.maxHeight);
    return {width, height};
}

platform::gtk::WindowAlignment windowAlignment(Alignment alignment)
{
    using platform::gtk::WindowAlignment;
    switch (alignment) {
    case Alignment::top:
        return WindowAlignment::top;
    case Alignment::trailing:
        return WindowAlignment::trailing;
    case Alignment::bottom:
        return WindowAlignment::bottom;
    case Alignment::leading:
        return WindowAlignment::leading;
    case Alignment::topLeading:
        return WindowAlignment::topLeading;
    case Alignment::topTrailing:
        return WindowAlignment::topTrailing;
    case Alignment::center:
        return WindowAlignment::center;
    case Alignment::bottomLeading:
        return WindowAlignment::bottomLeading;
    case Alignment::bottomTrailing:
        return WindowAlignment::bottomTrailing;
    case Alignment::none:
        break;
    }
    return WindowAlignment::none;
}

Point offsetOrigin(Point origin, double offsetX, double offsetY, LayoutDirection direction, double menuBarHeight)
{
    const double dx = direction == LayoutDirection::rightToLeft ? -offsetX : offsetX;
    return {origin.x + dx, origin.y - (offsetY + menuBarHeight)};
}

} // namespace vitrane::app::windowplacement
