#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

// Content that the toolkit draws instead of the runtime: a web page, a video.
// The runtime lays it out like any view and leaves a native-host command at its
// frame in the display list; a window host puts the native widget there, and a
// headless render asks the content to paint a stand-in. Main thread only.
class NativeHostContent {
public:
    virtual ~NativeHostContent() = default;

    // What descriptions print between the parentheses, e.g. "web: file:///a.html".
    virtual std::string description() const = 0;
    // Paints the stand-in into `rect` of a Cairo context (a cairo_t*). Content
    // that a window shows natively paints nothing here.
    virtual void paintStandIn(void* cairoContext, const Rect& rect) const = 0;
};

// A leaf that shows native content. Like a colour it takes the space it is
// offered; `idealSize` is what it takes where nothing is offered (a video's
// natural size), 10 by 10 when absent.
class NativeHost : public View {
public:
    explicit NativeHost(std::shared_ptr<NativeHostContent> content, std::optional<Size> idealSize = std::nullopt);

    const std::shared_ptr<NativeHostContent>& content() const;
};

} // namespace platform::ui
