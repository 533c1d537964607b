#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

// Text: plain, or a sequence of styled runs. Text values concatenate with `+`
// keeping each run's attributes; an attribute set on a whole text reaches only
// the runs that do not set it themselves.
class Text : public View {
public:
    explicit Text(std::string string);
    explicit Text(std::vector<TextRun> runs);

    const std::vector<TextRun>& runs() const;
    // The characters of every run.
    std::string string() const;

    Text operator+(const Text& other) const;

    Text foregroundColor(std::optional<Color> color) const;
    Text font(std::optional<Font> font) const;
    Text fontWeight(std::optional<FontWeight> weight) const;
    Text bold() const { return fontWeight(FontWeight::bold); }
    Text italic(bool active = true) const;
    Text baselineOffset(double offset) const;
    Text kerning(double kerning) const;
    Text tracking(double tracking) const;
    Text underline(bool active = true, std::optional<Color> color = std::nullopt) const;
    Text strikethrough(bool active = true, std::optional<Color> color = std::nullopt) const;
    // What `.font(font)` around this text alone does, held by the text itself: its runs without a
    // font of their own, and the line of an empty text, take this one instead of the environment's
    // (none: the default font). It spares the font modifier's element.
    Text baseFont(std::optional<Font> font) const;
    // The font set by baseFont, if any.
    const std::optional<Font>& baseFont() const;

private:
    explicit Text(TextPayload payload);
    template <typename F> Text withRuns(F&& apply) const;
};

class Image : public View {
public:
    // A picture file (PNG, JPEG, GIF, WebP, SVG), decoded when first laid out.
    static Image file(std::string path);
    // Encoded picture bytes; `label` names them in the description.
    static Image data(std::vector<std::uint8_t> bytes, std::string label = "");
    // A named symbol from the symbol catalogue; drawn in the text colour at the font's size.
    static Image symbol(std::string name);
    // A grey box standing in for a picture that is not there.
    static Image placeholder(Size size = {});

    const ImagePayload& payload() const;

    Image resizable(EdgeInsets capInsets = {}, ImageResizingMode mode = ImageResizingMode::stretch) const;
    Image renderingMode(ImageRenderingMode mode) const;
    Image interpolation(ImageInterpolation interpolation) const;
    Image antialiased(bool antialiased) const;

private:
    explicit Image(ImagePayload payload);
};

// A shape view: filled with the foreground style unless given a fill or a stroke.
class ShapeView : public View {
public:
    explicit ShapeView(Shape shape);

    ShapeView fill(const Paint& paint) const;
    ShapeView stroke(const Paint& paint, double lineWidth = 1) const;
    ShapeView stroke(const Paint& paint, const StrokeStyle& style) const;
    // A stroke drawn inside the frame.
    ShapeView strokeBorder(const Paint& paint, double lineWidth = 1) const;
    ShapeView strokeBorder(const Paint& paint, const StrokeStyle& style) const;

private:
    explicit ShapeView(ShapePayload payload);
};

// Takes all the room a stack offers along its axis, at least minLength (8 when absent).
class Spacer : public View {
public:
    explicit Spacer(std::optional<double> minLength = std::nullopt);
};

// A thin line across the enclosing stack's axis.
class Divider : public View {
public:
    Divider();
};

class EmptyView : public View {
public:
    EmptyView() = default;
};

// A view whose type is hidden; lays out and draws as its content.
class AnyView : public View {
public:
    explicit AnyView(View content);
};

} // namespace platform::ui
