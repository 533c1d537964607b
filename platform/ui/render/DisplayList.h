#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/ImageInterpolation.h"
#include "platform/ui/graphics/Path.h"
#include "platform/ui/graphics/Shape.h"

namespace platform::ui {

class TextLayout;
class DecodedImage;
class NativeHostContent;

// Drawing commands in points, in the order they paint. Push commands open a
// scope (clip, transform, layer) that the matching pop closes.
class DisplayList {
public:
    struct Fill {
        Path path;
        Paint paint;
        Rect bounds; // the unit square of gradients
        bool evenOdd = false;
    };
    struct Stroke {
        Path path;
        Paint paint;
        Rect bounds;
        StrokeStyle style;
    };
    struct Text {
        std::shared_ptr<const TextLayout> layout;
        Point origin;
        Paint paint;
        Rect bounds;
    };
    struct Image {
        std::shared_ptr<const DecodedImage> image;
        Rect rect;
        std::optional<Color> tint; // template images take this colour
        ImageInterpolation interpolation = ImageInterpolation::medium;
        bool tile = false;
        bool antialiased = false;
    };
    struct PushClip {
        Path path;
        bool antialiased = true;
        bool evenOdd = false;
    };
    struct PushTransform {
        AffineTransform transform;
    };
    struct Shadow {
        Color color;
        double radius = 0;
        double x = 0;
        double y = 0;
    };
    // Content drawn into its own layer, then blurred, shadowed and composited with opacity.
    struct PushLayer {
        double opacity = 1;
        double blurRadius = 0;
        std::optional<Shadow> shadow;
        Rect bounds; // where the content can draw (before blur and shadow spread)
    };
    // A scroll view's content, clipped to its viewport (a rectangle, edges not smoothed). `content`
    // names the scrolled content from frame to frame and `offset` is how far it is scrolled: a
    // window that keeps its drawing moves what it drew by the change of offset.
    struct PushScroll {
        Rect viewport;
        std::uintptr_t content = 0;
        Point offset;
    };
    struct Pop { };
    // Where native content shows: a window host places its widget here, a bitmap gets its stand-in.
    struct NativeHost {
        std::shared_ptr<NativeHostContent> content;
        Rect rect;
    };

    using Item
        = std::variant<Fill, Stroke, Text, Image, PushClip, PushTransform, PushLayer, PushScroll, Pop, NativeHost>;

    void add(Item item) { items_.push_back(std::move(item)); }
    const std::vector<Item>& items() const { return items_; }
    bool isEmpty() const { return items_.empty(); }

    // One line per command, indented by scope, for tests.
    std::string description() const;

private:
    std::vector<Item> items_;
};

} // namespace platform::ui
