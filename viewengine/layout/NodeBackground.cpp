#include "viewengine/layout/NodeBackground.h"

#include <algorithm>
#include <optional>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/modifiers/PositionProbe.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/properties/BackgroundStyle.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/GradientInfo.h"

namespace vitrane::ui {

using platform::ui::ShapeView;
using platform::ui::View;

std::optional<platform::ui::LinearGradient> nodeLinearGradient(
    const ViewData& data, const ContentProvider& contentProvider, Appearance appearance)
{
    const auto info = resolvedValue(data, &ViewData::gradient, contentProvider);
    const auto sorted = info.sortedStops();
    const bool resolves = std::any_of(sorted.begin(), sorted.end(),
        [&](const GradientStop& stop) { return stop.color.color(contentProvider, appearance).has_value(); });
    if (!resolves)
        return std::nullopt;
    return info.linearGradient(contentProvider, appearance);
}

View viewDataBackground(const platform::ui::Shape& shape, const ViewData& data, const ContentProvider& contentProvider,
    Appearance appearance)
{
    const ShapeView bare(shape);
    switch (resolvedValue(data, &ViewData::backgroundStyle, contentProvider)) {
    case BackgroundStyle::image:
        return bare.background(backgroundImage(data, contentProvider));
    case BackgroundStyle::linearGradient:
        if (const auto gradient = nodeLinearGradient(data, contentProvider, appearance))
            return bare.fill(*gradient);
        return bare;
    case BackgroundStyle::solid:
    case BackgroundStyle::capsule:
    case BackgroundStyle::circle:
        break;
    }
    if (const auto colour = resolvedValue(data, &ViewData::color, contentProvider).color(contentProvider, appearance))
        return bare.fill(*colour);
    return bare;
}

View applyIf(const View& view, bool condition, const std::function<View(const View&)>& transform)
{
    return condition && transform ? transform(view) : view;
}

View globalFrame(const View& view, platform::ui::Binding<platform::ui::Rect> frame)
{
    return watchingGlobalFrame(view, [frame](const platform::ui::Rect& rect) { frame.set(rect); });
}

} // namespace vitrane::ui
