#include "viewengine/graphics/QRCodeView.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/description/Canvas.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "viewengine/graphics/QRCodeGeometry.h"

namespace vitrane::ui {

using platform::ui::CanvasContext;
using platform::ui::Color;
using platform::ui::Rect;
using platform::ui::RoundedCornerStyle;
using platform::ui::Shape;
using platform::ui::StrokeStyle;
using platform::ui::View;

namespace {

constexpr const char* warningSymbol = "exclamationmark.triangle.fill";

// A negative radius (a dot-style code whose outer radius is below one cell) draws square corners.
Shape roundedSquare(double radius)
{
    return Shape::roundedRectangle(std::max(radius, 0.0), RoundedCornerStyle::continuous);
}

StrokeStyle lineOf(double width)
{
    StrokeStyle style;
    style.lineWidth = width;
    return style;
}

} // namespace

QRCodeView::QRCodeView(QRCodeModel model)
    : model_(std::move(model))
{
}

View QRCodeView::body(platform::ui::BodyContext&) const
{
    // The warning and the embedded symbol are drawn from the catalogue.
    platform::ui::installSymbolCatalogue();
    if (!model_.qr) {
        return platform::ui::VStack({platform::ui::Image::symbol(warningSymbol)
                                         .resizable()
                                         .aspectRatio(std::nullopt, platform::ui::ContentMode::fit)});
    }
    platform::ui::FrameBounds bounds;
    bounds.maxWidth = model_.frameSize;
    bounds.maxHeight = model_.frameSize;
    const View layers = codeLayers();
    return platform::ui::GeometryReader([layers](const platform::ui::GeometryProxy&) { return layers; })
        .padding(model_.borderWidth / 2)
        .aspectRatio(std::nullopt, platform::ui::ContentMode::fit)
        .frame(bounds);
}

View QRCodeView::codeLayers() const
{
    const Shape outline = roundedSquare(model_.borderCornerRadius);
    std::vector<View> layers{
        View(model_.backgroundColor).clipShape(outline),
        platform::ui::ShapeView(outline).stroke(model_.borderColor, lineOf(model_.borderWidth)),
        modulesCanvas().padding(model_.borderWidth / 2 + model_.padding),
    };
    if (model_.embedSymbol) {
        layers.push_back(embeddedSymbol());
    }
    return platform::ui::ZStack(std::move(layers));
}

View QRCodeView::modulesCanvas() const
{
    return platform::ui::Canvas([model = model_](CanvasContext& context) {
        const QRCodeMatrix& qr = *model.qr;
        const QRCodeLayout layout
            = qrCodeLayout(qr.size(), context.size(), model.patternStyle, model.borderCornerRadius);
        if (!(layout.cell > 0)) {
            return;
        }
        const Color colour = model.patternColor;
        const Rect unit(0, 0, 1, 1);
        const Shape moduleShape = model.patternStyle == QRPatternStyle::dot ? Shape::circle() : Shape::rectangle();
        const auto module
            = context.prepare({1, 1}, [&](CanvasContext& symbol) { symbol.fill(moduleShape.path(unit), colour); });
        for (int y = 0; y < qr.size(); ++y) {
            for (int x = 0; x < qr.size(); ++x) {
                // Light modules draw nothing: the "space" symbol is fully transparent.
                if (!layout.isInPattern(x, y) && qr.isDark(x, y)) {
                    context.draw(module, layout.moduleRect(x, y));
                }
            }
        }
        const StrokeStyle ring = lineOf(layout.cell);
        for (const QRCodeLayout::Pattern& finder : layout.finders) {
            context.stroke(roundedSquare(finder.ringRadius).path(finder.ring), colour, ring);
            context.fill(roundedSquare(finder.centreRadius).path(finder.centre), colour);
        }
        if (layout.alignment) {
            context.stroke(roundedSquare(layout.alignment->ringRadius).path(layout.alignment->ring), colour, ring);
            context.draw(module, layout.alignment->centre);
        }
    });
}

View QRCodeView::embeddedSymbol() const
{
    return platform::ui::Canvas([model = model_](CanvasContext& context) {
        // Each symbol is fitted to the whole canvas and drawn centred on the middle of its
        // smaller side.
        const platform::ui::Size size = context.size();
        const double side = std::min(size.width, size.height);
        const auto prepared = [&](const std::string& name, const Color& colour) {
            return context.prepare(size, platform::ui::Image::symbol(name), colour, model.symbolScale);
        };
        const auto centredAt = [&](platform::ui::Point offset) {
            return Rect(
                side / 2 - size.width / 2 + offset.x, side / 2 - size.height / 2 + offset.y, size.width, size.height);
        };
        if (model.symbolStrokeRadius > 0 && side > 0) {
            context.draw(prepared(filledSymbolName(model.symbolName), model.backgroundColor), centredAt({}));
            const auto stroke = prepared(model.symbolName, model.backgroundColor);
            for (const platform::ui::Point offset : haloOffsets(model.symbolStrokeRadius, side, model.symbolScale)) {
                context.draw(stroke, centredAt(offset));
            }
        }
        context.draw(prepared(model.symbolName, model.symbolColor), centredAt({}));
    });
}

} // namespace vitrane::ui
