#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Iterates the main run loop (GLib's default main context) on the calling
// thread until the condition holds or the deadline passes. Returns whether the
// condition held. Never sleeps a fixed time: it waits for the next event.
bool runMainLoopUntil(
    const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Runs everything the main loop has ready now, without waiting for more.
void drainMainLoop();

} // namespace testsupport
