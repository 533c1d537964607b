#include "viewengine/graphics/RectangleView.h"

#include <cmath>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/layout/NodeBackground.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

using platform::ui::RoundedCornerStyle;
using platform::ui::Shape;
using platform::ui::ShapeView;
using platform::ui::View;

platform::ui::View RectangleView::body(platform::ui::BodyContext& context) const
{
    const auto settings = observe(context);
    const Appearance appearance = environmentAppearance(context);
    const bool isCapsule = resolvedValue(*this, &ViewData::isCapsule);
    const auto strokeColor = resolvedColor(NodeColor::stroke, appearance);
    // Every outline: butt ends, miter corners with a limit of 10, no dashes.
    platform::ui::StrokeStyle strokeStyle;
    strokeStyle.lineWidth = resolvedValue(*this, &ViewData::strokeWidth);
    const auto filled
        = [&](const Shape& shape) { return viewDataBackground(shape, data(), contentProvider(), appearance); };
    const auto clippedToCorners = [&](const View& view) {
        const double radius = effectiveCornerRadius(
            data(), settings ? settings->stateProperties : StateProperties{}, contentProvider());
        return view.clipShape(Shape::roundedRectangle(radius, RoundedCornerStyle::continuous));
    };
    const Shape capsule = Shape::capsule(RoundedCornerStyle::continuous);

    if (isCapsule && strokeColor) {
        // The fill a little smaller, so that no sliver of it shows outside the outline.
        return platform::ui::ZStack(
            {reportingAppearance(withCommonBehaviour(filled(capsule), settings).scaleEffect(0.999)),
                withCommonBehaviour(ShapeView(capsule).strokeBorder(*strokeColor, strokeStyle), settings)});
    }
    if (isCapsule)
        return reportingAppearance(withCommonBehaviour(clippedToCorners(filled(capsule)), settings));
    if (strokeColor) {
        const double cornerRadius = resolvedValue(*this, &ViewData::cornerRadius);
        if (cornerRadius > 0) {
            // The fill follows the page's corner radius, the outline the node's own.
            const View outline = ShapeView(Shape::roundedRectangle(cornerRadius, RoundedCornerStyle::continuous))
                                     .stroke(*strokeColor, strokeStyle);
            return reportingAppearance(
                withCommonBehaviour(clippedToCorners(filled(Shape::rectangle())).overlay(outline), settings));
        }
        return reportingAppearance(
            withCommonBehaviour(ShapeView(Shape::rectangle())
                                    .strokeBorder(*strokeColor, strokeStyle)
                                    .background(backgroundView(data(), contentProvider(), appearance)),
                settings));
    }
    return reportingAppearance(withCommonBehaviour(clippedToCorners(filled(Shape::rectangle())), settings));
}

} // namespace vitrane::ui
