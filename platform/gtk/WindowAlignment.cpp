#include "platform/gtk/WindowAlignment.h"

namespace platform::gtk {

std::optional<ui::Point> alignedOrigin(
    WindowAlignment alignment, ui::LayoutDirection direction, const ui::Rect& screen, ui::Size window)
{
    const double W = window.width, H = window.height;
    const double centreX = screen.midX() - W / 2;
    const double topY = screen.maxY() - H, middleY = screen.midY() - H / 2, bottomY = screen.minY();
    switch (alignment) {
    case WindowAlignment::top:
        return ui::Point{centreX, topY};
    case WindowAlignment::bottom:
        return ui::Point{centreX, bottomY};
    case WindowAlignment::center:
    case WindowAlignment::none:
        return ui::Point{centreX, middleY + 100};
    default:
        break;
    }

    // The rest sit at the leading or trailing edge, which the direction decides.
    const double leftX = screen.minX(), rightX = screen.maxX() - W;
    double leadingX = 0, trailingX = 0;
    switch (direction) {
    case ui::LayoutDirection::leftToRight:
        leadingX = leftX;
        trailingX = rightX;
        break;
    case ui::LayoutDirection::rightToLeft:
        leadingX = rightX;
        trailingX = leftX;
        break;
    default:
        return std::nullopt;
    }
    switch (alignment) {
    case WindowAlignment::trailing:
        return ui::Point{trailingX, middleY};
    case WindowAlignment::leading:
        return ui::Point{leadingX, middleY};
    case WindowAlignment::topLeading:
        return ui::Point{leadingX, topY};
    case WindowAlignment::topTrailing:
        return ui::Point{trailingX, topY};
    case WindowAlignment::bottomLeading:
        return ui::Point{leadingX, bottomY};
    case WindowAlignment::bottomTrailing:
        return ui::Point{trailingX, bottomY};
    default:
        return std::nullopt;
    }
}

ui::Rect placementFrame(const ui::Rect& x11Screen, const ui::Rect& x11MainScreen)
{
    // The main screen's bottom edge is y = 0; X11's y grows the other way.
    return ui::Rect{
        x11Screen.minX(), x11MainScreen.maxY() - x11Screen.maxY(), x11Screen.size.width, x11Screen.size.height};
}

ui::Point x11TopLeft(ui::Point origin, ui::Size window, const ui::Rect& x11MainScreen)
{
    return ui::Point{origin.x, x11MainScreen.maxY() - (origin.y + window.height)};
}

} // namespace platform::gtk
