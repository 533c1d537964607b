#include "platform/ui/description/Canvas.h"

#include <utility>

#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

CanvasContext::CanvasContext(Size size)
    : size_(size)
{
}

void CanvasContext::fill(Path path, const Color& color)
{
    commands_.emplace_back(CanvasSymbol::Fill{std::move(path), color});
}

void CanvasContext::stroke(Path path, const Color& color, const StrokeStyle& style)
{
    commands_.emplace_back(CanvasSymbol::Stroke{std::move(path), color, style});
}

std::shared_ptr<const CanvasSymbol> CanvasContext::prepare(
    Size size, const std::function<void(CanvasContext&)>& draw) const
{
    CanvasContext inner(size);
    draw(inner);
    auto symbol = std::make_shared<CanvasSymbol>();
    symbol->size_ = size;
    symbol->commands_ = std::move(inner.commands_);
    return symbol;
}

std::shared_ptr<const CanvasSymbol> CanvasContext::prepare(
    Size size, const Image& picture, const Color& tint, double scale) const
{
    auto symbol = std::make_shared<CanvasSymbol>();
    symbol->size_ = size;
    const ImagePayload& payload = picture.payload();
    // A placeholder has no picture; it leaves the symbol empty, so drawing it costs nothing.
    if (payload.source.kind != ImageSource::Kind::placeholder) {
        symbol->commands_.emplace_back(
            CanvasSymbol::Picture{payload.source, payload.renderingMode == ImageRenderingMode::templateImage, tint,
                scale, Rect(0, 0, size.width, size.height)});
    }
    return symbol;
}

void CanvasContext::draw(const std::shared_ptr<const CanvasSymbol>& symbol, const Rect& rect)
{
    if (symbol && !symbol->commands().empty()) {
        commands_.emplace_back(CanvasSymbol::Place{symbol, rect});
    }
}

Canvas::Canvas(Draw draw)
    : View(ViewNode::make(ViewKind::canvas, CanvasPayload{std::move(draw)}))
{
}

} // namespace platform::ui
