#pragma once

// Another process's window on the X display, seen from the benchmark: found by the process's id,
// given wheel notches through the XTEST extension as a person's mouse gives them, and its frames
// counted as the X server sees them drawn (DAMAGE reports on the window, with the part of it each
// covered). The X headers stay in
// WindowOnDisplay.cpp.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace benchsupport {

class WindowOnDisplay {
public:
    // Connects to the display named (none: $DISPLAY); connected() tells whether it could. Keep one
    // for the display's life: the X server starts anew when its last client leaves, and refuses
    // connections while it does.
    explicit WindowOnDisplay(const char* displayName = nullptr);
    ~WindowOnDisplay();
    WindowOnDisplay(const WindowOnDisplay&) = delete;
    WindowOnDisplay& operator=(const WindowOnDisplay&) = delete;

    bool connected() const;
    // The connection's descriptor, to poll for its reports.
    int descriptor() const;

    // Takes the shown top-level window of process `pid` (its _NET_WM_PID) of this size in place of
    // the one before, its reports forgotten; whether there is one.
    bool find(pid_t pid, int width, int height);
    // Takes the whole screen in place of a window: on a display that shows one program, what a
    // person sees of it, whichever windows it made (the reports of drawing cover its windows).
    void takeScreen();
    // The pointer moved to the window's centre; from then on every report of drawing on the window
    // is kept with the time it was read.
    void pointAtCentreAndWatch();
    // One notch of the wheel (button 5 down, 4 up), pressed and released where the pointer is.
    void wheel(bool down);
    // Reads the reports that have come.
    void readReports();
    // The window's pixels as they are now, written as a PNG file (to compare the programs' pages by
    // eye); whether it could.
    bool grab(const std::filesystem::path& file) const;
    // The window's pixels as they are now (32 bits each, row after row), empty when they cannot be
    // read.
    std::vector<std::uint32_t> pixels() const;

    // The frames drawn between two moments that covered at least this share of the window (0: any
    // frame; a frame that scrolled the content covers it nearly whole, one that only faded a
    // scroll indicator a sliver): reports of drawing less than a few milliseconds apart belong to
    // one frame (a frame may reach the server as several requests).
    int framesBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to,
        double leastShare = 0) const;
    // With it, each report of drawing also reads the window's pixels then, so that frames can be
    // told apart by what they show (a frame may reach the server as pieces further apart than the
    // few milliseconds framesBetween allows on a busy machine).
    void readContentWithReports(bool read) { readContent_ = read; }
    // The frames between two moments that showed something else than the frame before (the
    // window's pixels read at each report): needs readContentWithReports.
    int distinctFramesBetween(
        std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) const;

private:
    struct Connection;
    struct Drawn {
        std::chrono::steady_clock::time_point at;
        // The part of the window it covered (overlaps counted twice).
        double share;
        // A hash of the window's pixels when the report was read (readContentWithReports), or 0.
        std::uint64_t content = 0;
    };
    std::unique_ptr<Connection> connection_;
    std::vector<Drawn> drawn_;
    bool readContent_ = false;
};

} // namespace benchsupport
