// Kept out of the test units: X11's macros (None, Bool, Status) would reach the next source.
#include <X11/Xlib.h>

#include "app/program/tests/ProgramTestSupport.h"

namespace programtests {

void resetDisplayIdleTime()
{
    // The display the program will use ($DISPLAY); without one there is nothing to reset.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // The screen saver's reset counts as input: the server's idle time starts again from zero.
    XResetScreenSaver(display);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace programtests
