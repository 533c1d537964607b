#pragma once

#include <cstdint>
#include <vector>

#include "platform/gtk/WindowAlignment.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/node/WindowData.h"

namespace vitrane::app {

// The geometry of page windows, free of any window: the style bits of a window description, the
// decorations they ask of the toolkit, the resize limits, the window host's alignment and the offsets.
//
// The window host aligns a window on its screen (platform::gtk::WindowHost::align); `offsetOrigin`
// then moves it by the description's offsets, with y growing upwards as descriptions are written.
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

// The menu-bar height the vertical offset adds; this system has no main menu bar.
inline constexpr double defaultMenuBarHeight = 24;

// Moves an aligned origin by the description's offsets: right by offsetX (left in right-to-left)
// and down by offsetY plus the menu-bar height.
platform::ui::Point offsetOrigin(platform::ui::Point origin, double offsetX, double offsetY,
    platform::ui::LayoutDirection direction, double menuBarHeight = defaultMenuBarHeight);

} // namespace windowplacement

} // namespace vitrane::app
