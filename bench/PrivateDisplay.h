#pragma once

// An X display of the benchmark's own: Xvfb started as a child with one screen of the size asked
// for (24-bit, no TCP, no window manager), so that a kiosk browser's full-screen window is exactly
// the program's page window, and ended with the benchmark. Its number is the one the server picks
// and writes (-displayfd).

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/ChildRun.h"

namespace benchsupport {

class PrivateDisplay {
public:
    PrivateDisplay(int width, int height)
    {
        ChildStart start;
        start.program = "/usr/bin/Xvfb";
        start.arguments = {"-displayfd", "1", "-screen", "0",
            std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
        std::string error;
        server_ = std::make_unique<RunningChild>(start, error);
        if (!server_->started())
            return;
        // The number comes on a line of its own, perhaps after the server's warnings.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (name_.empty() && !server_->ended() && std::chrono::steady_clock::now() < end) {
            pollfd readable{server_->outputDescriptor(), POLLIN, 0};
            poll(&readable, 1, 100);
            server_->readAvailable();
            const std::string& output = server_->output();
            for (std::size_t begin = 0, lineEnd; (lineEnd = output.find('\n', begin)) != std::string::npos;
                 begin = lineEnd + 1) {
                const std::string line = output.substr(begin, lineEnd - begin);
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                    name_ = ":" + line;
            }
        }
    }

    // Empty when the server did not start.
    const std::string& name() const { return name_; }
    std::string failure() const { return server_ ? server_->output() : "no server"; }

private:
    std::unique_ptr<RunningChild> server_;
    std::string name_;
};

} // namespace benchsupport
