#include "testsupport/ui/UiTestSupport.h"

#include <cmath>

#include "testsupport/MainLoop.h"

namespace testsupport::ui {

using namespace platform::ui;

Bitmap renderToPng(const View& view, Size size, const std::string& path, double scale)
{
    ViewHost host(view, size);
    Bitmap bitmap = host.render(scale, Color::white());
    if (!path.empty()) {
        bitmap.writePng(path);
    }
    return bitmap;
}

std::string framesById(const ViewHost& host)
{
    std::string out;
    for (const auto& [id, frame] : host.frames()) {
        out += id.description() + ": " + frame.description() + "\n";
    }
    return out;
}

bool tapAt(ViewHost& host, Point point)
{
    return host.tap(point);
}

bool pumpUntilIdle(ViewHost& host, std::chrono::milliseconds deadline)
{
    bool idle = runMainLoopUntil([&] { return !host.needsUpdate(); }, deadline);
    drainMainLoop();
    return idle && !host.needsUpdate();
}

bool sameColor(const Color& a, const Color& b, double tolerance)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance
        && std::fabs(a.a - b.a) <= tolerance;
}

} // namespace testsupport::ui
