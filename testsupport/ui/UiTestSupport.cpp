#include "testsupport/ui/UiTestSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/render/Painter.h"
#include "testsupport/MainLoop.h"

namespace testsupport::ui {

using namespace platform::ui;

Bitmap renderToPng(const View& view, Size size, const std::string& path, double scale)
{
    ViewHost host(view, size);
    waitForPictures(host);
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

bool waitForPictures(ViewHost& host, std::chrono::milliseconds deadline)
{
    bool ready = runMainLoopUntil([&] { return ImageLoader::pendingCount() == 0 && !host.needsUpdate(); }, deadline);
    drainMainLoop();
    return ready && ImageLoader::pendingCount() == 0 && !host.needsUpdate();
}

std::vector<std::uint8_t> stripedPng(Size size, const std::vector<Color>& stripes)
{
    DisplayList list;
    double width = size.width / static_cast<double>(std::max<std::size_t>(stripes.size(), 1));
    for (std::size_t i = 0; i < stripes.size(); ++i) {
        Rect stripe{width * static_cast<double>(i), 0, width, size.height};
        Path path;
        path.addRect(stripe);
        list.add(DisplayList::Fill{path, stripes[i], stripe});
    }
    return Painter::paint(list, size, 1, std::nullopt).pngData();
}

bool sameColor(const Color& a, const Color& b, double tolerance)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance
        && std::fabs(a.a - b.a) <= tolerance;
}

} // namespace testsupport::ui
