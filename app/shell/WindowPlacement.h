#pragma once

#include <cstdint>
#include <vector>

#include "platform/gtk/WindowAlignment.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/node/WindowData.h"

namespace vitrane::app {

// The geometry of page windows, free of any window: the style bits of a window description, the
// decorations they ask of the toolkit, the resize limits, the place on a screen and the offsets.
//
// Placement works in screen coordinates with the origin at the bottom-left corner and y growing
// upwards (a frame's origin is its bottom-left corner), as window descriptions are written;
// `topLeftOnScreen` turns such a frame into the X11 top-left position of a window.
namespace windowplacement {

// The style bit of each window style (borderless adds none); the bits of a list are or-ed.
std::uint32_t styleBit(ui::WindowData::WindowStyle style);
std::uint32_t styleMask(const std::vector<ui::WindowData::WindowStyle>& styles);

// What the toolkit's window takes of a style mask: a title bar (and frame) for titled, a close
// button for closable, resizing for resizable. The other bits are kept in the mask, unused.
struct Decorations {
    bool decorated = false;
    bool closable = false;
    bool resizable = false;
    friend bool operator==(const Decorations&, const Decorations&) = default;
};
Decorations decorations(std::uint32_t styleMask);

// The size a window may take when the user drags it to `proposed`: fixed dimensions keep the
// current width (or the description's height; the current height when both are fixed), then
// each side is raised to its minimum and lowered to its maximum.
platform::ui::Size clampedResize(const ui::WindowData::Appearance::Frame& frame, platform::ui::Size proposed,
    platform::ui::Size current);

// The window host's alignment for a description's.
platform::gtk::WindowAlignment windowAlignment(ui::WindowData::Alignment alignment);

// The origin of a window of `window` size aligned on `screen` (its whole frame), as the window
// host aligns it (platform::gtk::alignedOrigin). Leading and trailing follow the layout direction;
// centre and none sit 100 points above the vertical centre. No clamping: a window larger than the
// screen may reach beyond its edges.
platform::ui::Point alignedOrigin(ui::WindowData::Alignment alignment, platform::ui::LayoutDirection direction,
    const platform::ui::Rect& screen, platform::ui::Size window);

// The menu-bar height the vertical offset adds; this system has no main menu bar.
inline constexpr double defaultMenuBarHeight = 24;

// Moves an aligned origin by the description's offsets: right by offsetX (left in right-to-left)
// and down by offsetY plus the menu-bar height.
platform::ui::Point offsetOrigin(platform::ui::Point origin, double offsetX, double offsetY,
    platform::ui::LayoutDirection direction, double menuBarHeight = defaultMenuBarHeight);

// The top-left corner, in X11 coordinates (origin top-left, y down), of a window whose
// bottom-left origin was worked out against `screen`, the X11 frame of the screen taken as the
// main one (its bottom edge at y = 0).
platform::ui::Point topLeftOnScreen(
    platform::ui::Point origin, platform::ui::Size window, const platform::ui::Rect& screen);

// Everything above for one window description on one screen (X11 frame): the top-left corner of
// the window.
platform::ui::Point placeWindow(const ui::WindowData::Appearance::Frame& frame,
    platform::ui::LayoutDirection direction, const platform::ui::Rect& screen);

} // namespace windowplacement

} // namespace vitrane::app
