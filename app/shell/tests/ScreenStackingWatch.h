#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::gtk {
class WindowHost;
}

namespace shelltests {

// Watches the private display from an X connection of its own: the top-level windows' stacking
// (made, mapped, unmapped, restacked, moved, gone) and every drawing the server carries out on the
// screen (the DAMAGE extension on the root window), in the one order the server carried them out.
// Without a window manager, what the server draws is what the screen shows.
class ScreenStackingWatch {
public:
    // Starts recording; the stacking as it is now is the starting point.
    ScreenStackingWatch();
    ~ScreenStackingWatch();
    ScreenStackingWatch(const ScreenStackingWatch&) = delete;
    ScreenStackingWatch& operator=(const ScreenStackingWatch&) = delete;

    // False when the display or the extension is missing.
    bool ready() const;

    // What the record shows of `upper` against `lower`: read after everything the toolkit asked of
    // the server so far was carried out.
    struct Findings {
        // Whether `upper` was mapped at some point.
        bool upperMapped = false;
        // Drawings on the part of the screen both windows take while both were mapped and `upper`
        // lay above `lower`: each one shows `upper` (or what the server paints for it) in front.
        std::vector<std::string> drawingsInFront;
        // Whether `lower` lies above `upper` at the end of the record.
        bool lowerOnTopAtEnd = false;
    };
    Findings replay(const platform::gtk::WindowHost& upper, const platform::gtk::WindowHost& lower);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace shelltests
