#pragma once

#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Path.h"
#include "platform/ui/graphics/Shape.h"

namespace platform::ui {

class CanvasContext;
class Image;

// A drawing made once and drawn at many rectangles, each draw scaled from the size it was made at.
class CanvasSymbol {
public:
    struct Fill {
        Path path;
        Color color;
    };
    struct Stroke {
        Path path;
        Color color;
        StrokeStyle style;
    };
    struct Place {
        std::shared_ptr<const CanvasSymbol> symbol;
        Rect rect;
    };
    // A picture (a named symbol, a picture file) fitted into `rect` keeping its aspect ratio, then
    // scaled by `scale` about the rectangle's centre; a template picture (a symbol) takes `tint`.
    // Drawn from pixels rendered once per picture, tint and size.
    struct Picture {
        ImageSource source;
        bool isTemplate = false;
        Color tint;
        double scale = 1;
        Rect rect;
    };
    using Command = std::variant<Fill, Stroke, Place, Picture>;

    Size size() const { return size_; }
    const std::vector<Command>& commands() const { return commands_; }

private:
    friend class CanvasContext;
    Size size_;
    std::vector<Command> commands_;
};

// What a canvas's drawing callback draws into, in the canvas's own coordinates (origin at its top
// left). The commands go into the display list as they are, in order.
class CanvasContext {
public:
    explicit CanvasContext(Size size);

    Size size() const { return size_; }
    void fill(Path path, const Color& color);
    void stroke(Path path, const Color& color, const StrokeStyle& style);
    // Records `draw` once, into a context of `size`; draw the result with `draw(symbol, rect)`.
    std::shared_ptr<const CanvasSymbol> prepare(Size size, const std::function<void(CanvasContext&)>& draw) const;
    // Prepares a picture view as a symbol of `size`: the picture resizable and fitted to that size
    // with its own aspect ratio, then scaled by `scale` about the centre. A template picture
    // (`Image::symbol`) is drawn in `tint`; other pictures keep their colours.
    std::shared_ptr<const CanvasSymbol> prepare(
        Size size, const Image& picture, const Color& tint = Color::black(), double scale = 1) const;
    void draw(const std::shared_ptr<const CanvasSymbol>& symbol, const Rect& rect);

    const std::vector<CanvasSymbol::Command>& commands() const { return commands_; }

private:
    Size size_;
    std::vector<CanvasSymbol::Command> commands_;
};

// A leaf whose drawing a callback makes, given the canvas's size each time it is drawn. Like a
// colour it takes the space it is offered.
class Canvas : public View {
public:
    using Draw = std::function<void(CanvasContext&)>;
    explicit Canvas(Draw draw);
};

} // namespace platform::ui
