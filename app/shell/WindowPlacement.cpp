#include "app/shell/WindowPlacement.h"

#include <algorithm>

namespace vitrane::app::windowplacement {

using platform::ui::LayoutDirection;
using platform::ui::Point;
using platform::ui::Rect;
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

Point alignedOrigin(Alignment alignment, LayoutDirection direction, const Rect& screen, Size window)
{
    const bool rtl = direction == LayoutDirection::rightToLeft;
    const double W = window.width, H = window.height;
    const double centreX = screen.midX() - W / 2;
    const double leftX = screen.minX(), rightX = screen.maxX() - W;
    const double leadingX = rtl ? rightX : leftX, trailingX = rtl ? leftX : rightX;
    const double topY = screen.maxY() - H, middleY = screen.midY() - H / 2, bottomY = screen.minY();
    switch (alignment) {
    case Alignment::top:
        return {centreX, topY};
    case Alignment::trailing:
        return {trailingX, middleY};
    case Alignment::bottom:
        return {centreX, bottomY};
    case Alignment::leading:
        return {leadingX, middleY};
    case Alignment::topLeading:
        return {leadingX, topY};
    case Alignment::topTrailing:
        return {trailingX, topY};
    case Alignment::bottomLeading:
        return {leadingX, bottomY};
    case Alignment::bottomTrailing:
        return {trailingX, bottomY};
    case Alignment::center:
    case Alignment::none:
        break;
    }
    return {centreX, middleY + 100};
}

Point offsetOrigin(Point origin, double offsetX, double offsetY, LayoutDirection direction, double menuBarHeight)
{
    const double dx = direction == LayoutDirection::rightToLeft ? -offsetX : offsetX;
    return {origin.x + dx, origin.y - (offsetY + menuBarHeight)};
}

Point topLeftOnScreen(Point origin, Size window, const Rect& screen)
{
    return {origin.x, screen.minY() + screen.size.height - (origin.y + window.height)};
}

Point placeWindow(const ui::WindowData::Appearance::Frame& frame, LayoutDirection direction, const Rect& screen)
{
    const Size window{frame.width, frame.height};
    const Rect bottomUp{screen.minX(), 0, screen.size.width, screen.size.height};
    const Point aligned = alignedOrigin(frame.alignment, direction, bottomUp, window);
    const Point moved = offsetOrigin(aligned, frame.offsetX, frame.offsetY, direction);
    return topLeftOnScreen(moved, window, screen);
}

} // namespace vitrane::app::windowplacement
