#include "viewengine/modifiers/PositionProbe.h"

#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

namespace vitrane::ui {

platform::ui::View watchingGlobalFrame(
    const platform::ui::View& content, std::function<void(const platform::ui::Rect& globalFrame)> seen)
{
    platform::ui::View probe
        = platform::ui::GeometryReader([seen = std::move(seen)](const platform::ui::GeometryProxy& proxy) {
              platform::DispatchQueue::main().async([seen, frame = proxy.globalFrame] { seen(frame); });
              return platform::ui::View(platform::ui::Color::clear());
          }).allowsHitTesting(false);
    return content.overlay(probe);
}

} // namespace vitrane::ui
