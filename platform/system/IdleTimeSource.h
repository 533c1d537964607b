#pragma once

#include <optional>

namespace platform {

// How long the person at the machine has left it alone: seconds since the last user input
// anywhere on the system (every program's, not only ours). Asked on the main thread.
class IdleTimeSource {
public:
    virtual ~IdleTimeSource() = default;
    // Seconds since the last input; none when the system cannot say (no display, no extension).
    virtual std::optional<double> idleSeconds() = 0;
};

} // namespace platform
