#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/host/ViewHost.h"
#include "platform/ui/render/Bitmap.h"

namespace platform {
class ManualClock;
}
namespace platform::ui {
class BodyContext;
}

namespace testsupport::ui {

// A view whose body is `make`: a component without a type of its own, for tests that need state
// or dependencies (its state slots follow the order of the calls, as in any body).
platform::ui::View bodyView(std::function<platform::ui::View(platform::ui::BodyContext&)> make);

// A manual clock that lives as long as the process (the dispatch timer thread may look at it
// after a test ends). Install it with platform::ScopedClock for the test.
platform::ManualClock& manualClock();
// Moves the manual clock on and runs what became due on the main queue (timers, animation
// frames), so that the host shows that moment.
void advanceClock(platform::ui::ViewHost& host, std::chrono::nanoseconds delta);

// Lays a description out at `size`, waits for its pictures, paints it on white
// and writes it as PNG to `path` (when not empty). Returns the pixels.
platform::ui::Bitmap renderToPng(
    const platform::ui::View& view, platform::ui::Size size, const std::string& path = {}, double scale = 1);

// Every view with an explicit id and its frame, as "id: (x, y, width, height)" lines.
std::string framesById(const platform::ui::ViewHost& host);

// The middle of a frame: where a test taps a view.
platform::ui::Point centerOf(const platform::ui::Rect& frame);

// A press and release at `point`; returns whether a tap handler ran.
bool tapAt(platform::ui::ViewHost& host, platform::ui::Point point);

// Runs the main queue until the host has no pending update and nothing else is
// ready, or the deadline passes. Returns whether it became idle.
bool pumpUntilIdle(platform::ui::ViewHost& host, std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Runs the main queue until no picture is being decoded and the host has laid
// out again with the pictures that arrived, or the deadline passes. Returns
// whether every picture is ready.
bool waitForPictures(platform::ui::ViewHost& host, std::chrono::milliseconds deadline = std::chrono::seconds(20));

// A PNG picture of `size` pixels in vertical stripes of equal width, one per colour.
std::vector<std::uint8_t> stripedPng(platform::ui::Size size, const std::vector<platform::ui::Color>& stripes);

// Whether two colours match within `tolerance` per channel (0...1).
bool sameColor(const platform::ui::Color& a, const platform::ui::Color& b, double tolerance = 0.02);

} // namespace testsupport::ui
