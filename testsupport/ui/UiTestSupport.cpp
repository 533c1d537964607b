#include "testsupport/ui/UiTestSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/time/Clock.h"
#include "platform/ui/description/Component.h"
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

namespace {

struct BodyView : Component {
    std::function<View(BodyContext&)> make;
    explicit BodyView(std::function<View(BodyContext&)> m)
        : make(std::move(m))
    {
    }
    View body(BodyContext& context) const override { return make(context); }
    std::string name() const override { return "Body"; }
};

} // namespace

View bodyView(std::function<View(BodyContext&)> make)
{
    return makeView<BodyView>(std::move(make));
}

platform::ManualClock& manualClock()
{
    static platform::ManualClock& clock = *new platform::ManualClock();
    return clock;
}

void advanceClock(ViewHost& host, std::chrono::nanoseconds delta)
{
    manualClock().advance(delta);
    drainMainLoop();
    pumpUntilIdle(host, std::chrono::seconds(5));
}

std::string framesById(const ViewHost& host)
{
    std::string out;
    for (const auto& [id, frame] : host.frames()) {
        out += id.description() + ": " + frame.description() + "\n";
    }
    return out;
}

Point centerOf(const Rect& frame)
{
    return {frame.midX(), frame.midY()};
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
