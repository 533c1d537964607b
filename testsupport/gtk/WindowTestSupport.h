#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "platform/gtk/WindowHost.h"

namespace testsupport::gtk {

// Starts an X server of this process's own (Xvfb, 1920x1080) and points
// DISPLAY at it, so that windows of tests running at the same time neither
// cover this process's windows (which would draw frames) nor take its input.
// Call before GTK starts; the server stops when the process ends.
// With VITRANE_TEST_DISPLAY=wayland in the environment (the suites a topic lists in
// tests/wayland.txt run again so), a headless Wayland compositor of the process's own (weston)
// instead, with no second screen; the input helpers below then send nothing.
bool usePrivateDisplay();
bool privateDisplayIsWayland();

// The private display with one screen (as above), or a wide one (3840x1080) whose only monitor
// starts at x 1920, as a second screen to the right of the first would (the server has a single
// output, so the toolkit lists that monitor alone). The first call in a process decides: a later
// call for the second screen on the plain display returns false.
enum class PrivateScreens { one, secondScreen };
inline constexpr int secondScreenOrigin = 1920;
bool usePrivateDisplay(PrivateScreens screens);

// Presents the window and runs the main loop until it has drawn a frame.
bool presentAndWait(platform::gtk::WindowHost& window, std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Runs the main loop until the window has drawn everything pending: no update
// waiting in its views and no frame drawn for a short quiet spell.
bool waitUntilDrawn(platform::gtk::WindowHost& window, std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Takes screenshots until one satisfies `check`. Screenshots are spaced out:
// each one renders the whole window, and web views drawing in their own
// process need the main loop in between.
bool waitForScreenshot(platform::gtk::WindowHost& window, const std::function<bool(const platform::ui::Bitmap&)>& check,
    std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Real input through the X server (the XTEST extension), so it reaches the
// window the way a user's does: a click of the primary button, a notch of
// the wheel, a key (an X key symbol, e.g. XK_a) pressed and released.
void click(platform::gtk::WindowHost& window, platform::ui::Point point);
// A click of the secondary (right) button.
void rightClick(platform::gtk::WindowHost& window, platform::ui::Point point);
void wheel(platform::gtk::WindowHost& window, platform::ui::Point point, bool down);
void pressKey(platform::gtk::WindowHost& window, unsigned long keysym);
// A press at `from`, the pointer moved in `steps` even steps to `to` (the main loop runs between
// them, so the window sees each move) and a release there.
void drag(platform::gtk::WindowHost& window, platform::ui::Point from, platform::ui::Point to, int steps = 8);

// Input to the private display as a whole, wherever the pointer is and whether or not a window
// is there: the pointer moved to a point of the screen, a key (an X key symbol) pressed or
// released alone (keys do not repeat while held). Sent on a connection of its own; false when the
// display cannot be reached.
bool movePointerTo(int x, int y);
bool sendKey(unsigned long keysym, bool press);
// The keys held in order and released in the reverse order (a chord such as Control, Shift, I).
bool sendChord(const std::vector<unsigned long>& keysyms);

// The keys of docs/APP.md's list "Keys that open no window", as a keyboard sends them: each held
// in order and released in reverse (sendChord).
struct KeyChord {
    const char* name;
    std::vector<unsigned long> keysyms;
};
const std::vector<KeyChord>& keysThatOpenNoWindow();

// How many top-level windows of the display are on show, as the X server counts them: the
// toolkit's windows and its popups (menus, choosers) alike, whoever made them. -1 when the display
// cannot be reached.
int shownTopLevelWindows();

// What a window manager does when the user minimises a window (its X window unmapped) and when
// the user restores it (mapped again); the private display has no window manager of its own.
// Sent on the tests' own connection; false when the window is not shown or the display cannot be
// reached.
bool minimizeAsWindowManager(platform::gtk::WindowHost& window);
bool restoreAsWindowManager(platform::gtk::WindowHost& window);

// Whether `upper` lies above `lower` in the X server's stacking of top-level windows (both shown),
// as the tests' own connection reads it.
bool stackedAbove(const platform::gtk::WindowHost& upper, const platform::gtk::WindowHost& lower);

} // namespace testsupport::gtk
