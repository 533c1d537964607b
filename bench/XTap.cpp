// A shopper's tap for the soak (scripts/soak.sh): the pointer moved to a place of the X screen and
// the left button pressed and released there through the XTEST extension, as input from a device.
// The display's idle time starts again from it.
//
//   x_tap X Y
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: x_tap X Y\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_tap: no display\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "x_tap: the display has no XTEST\n");
        XCloseDisplay(display);
        return 1;
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), std::atoi(argv[1]), std::atoi(argv[2]), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
