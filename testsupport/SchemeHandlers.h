#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace testsupport {

// Desktop handlers for address schemes, installed in a private folder that this process's
// XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DATA_DIRS and XDG_CONFIG_DIRS then name, so that GIO finds
// these handlers and no others. Each handler appends the address it is given, as one line, to a
// file that the test reads. GLib reads those settings once per process: make this before anything
// asks GLib for them (the constructor fails the test otherwise). Later ones in the same process
// reuse the folder with an empty list of addresses, and must name the same schemes.
class SchemeHandlers {
public:
    explicit SchemeHandlers(const std::vector<std::string>& schemes);

    // Every address the handlers were given so far, in the order they were written.
    std::vector<std::string> opened() const;
    // Waits (running the main loop) until at least `count` addresses were written or the deadline
    // passed; returns them.
    std::vector<std::string> waitForOpened(
        std::size_t count = 1, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;

private:
    std::filesystem::path log_;
};

} // namespace testsupport
