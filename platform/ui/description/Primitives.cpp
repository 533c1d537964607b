#include "platform/ui/description/Primitives.h"

namespace platform::ui {

namespace {
TextPayload plainText(std::string string)
{
    return TextPayload{{TextRun(std::move(string))}, std::nullopt};
}
} // namespace

Text::Text(std::string string)
    : View(ViewNode::make(ViewKind::text, plainText(std::move(string))))
{
}

Text::Text(std::vector<TextRun> runs)
    : View(ViewNode::make(ViewKind::text, TextPayload{std::move(runs), std::nullopt}))
{
}

Text::Text(TextPayload payload)
    : View(ViewNode::make(ViewKind::text, std::move(payload)))
{
}

const std::vector<TextRun>& Text::runs() const
{
    return node().as<TextPayload>().runs;
}

std::string Text::string() const
{
    std::string out;
    for (const auto& run : runs()) {
        out += run.string;
    }
    return out;
}

Text Text::operator+(const Text& other) const
{
    // Texts of one base font keep it; otherwise each side's base font goes to its runs.
    if (baseFont() == other.baseFont()) {
        TextPayload joined{runs(), baseFont()};
        joined.runs.insert(joined.runs.end(), other.runs().begin(), other.runs().end());
        return Text(std::move(joined));
    }
    const auto runsOf = [](const Text& text) {
        return text.baseFont() ? text.font(text.baseFont()).runs() : text.runs();
    };
    std::vector<TextRun> joined = runsOf(*this);
    const auto second = runsOf(other);
    joined.insert(joined.end(), second.begin(), second.end());
    return Text(std::move(joined));
}

Text Text::baseFont(std::optional<Font> font) const
{
    TextPayload payload = node().as<TextPayload>();
    // None is the environment's default font, as with the font modifier.
    payload.font = font.value_or(Font::body());
    return Text(std::move(payload));
}

const std::optional<Font>& Text::baseFont() const
{
    return node().as<TextPayload>().font;
}

template <typename F> Text Text::withRuns(F&& apply) const
{
    TextPayload copy = node().as<TextPayload>();
    changeAttributes(copy.runs, apply);
    return Text(std::move(copy));
}

Text Text::foregroundColor(std::optional<Color> color) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.color) {
            r.color = color;
        }
    });
}

Text Text::font(std::optional<Font> font) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.font) {
            r.font = font;
        }
    });
}

Text Text::fontWeight(std::optional<FontWeight> weight) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.weight) {
            r.weight = weight;
        }
    });
}

Text Text::italic(bool active) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.italic) {
            r.italic = active;
        }
    });
}

Text Text::baselineOffset(double offset) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.baselineOffset) {
            r.baselineOffset = offset;
        }
    });
}

Text Text::kerning(double kerning) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.kerning) {
            r.kerning = kerning;
        }
    });
}

Text Text::tracking(double tracking) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.tracking) {
            r.tracking = tracking;
        }
    });
}

Text Text::underline(bool active, std::optional<Color> color) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.underline) {
            r.underline = TextDecoration{active, color};
        }
    });
}

Text Text::strikethrough(bool active, std::optional<Color> color) const
{
    return withRuns([&](TextAttributes& r) {
        if (!r.strikethrough) {
            r.strikethrough = TextDecoration{active, color};
        }
    });
}

Image::Image(ImagePayload payload)
    : View(ViewNode::make(ViewKind::image, std::move(payload)))
{
}

Image Image::file(std::string path)
{
    ImagePayload p;
    p.source.kind = ImageSource::Kind::file;
    p.source.name = std::move(path);
    return Image(std::move(p));
}

Image Image::data(std::vector<std::uint8_t> bytes, std::string label)
{
    ImagePayload p;
    p.source.kind = ImageSource::Kind::data;
    p.source.name = std::move(label);
    p.source.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return Image(std::move(p));
}

Image Image::symbol(std::string name)
{
    ImagePayload p;
    p.source.kind = ImageSource::Kind::symbol;
    p.source.name = std::move(name);
    p.renderingMode = ImageRenderingMode::templateImage;
    return Image(std::move(p));
}

Image Image::placeholder(Size size)
{
    ImagePayload p;
    p.source.kind = ImageSource::Kind::placeholder;
    p.source.placeholderSize = size;
    return Image(std::move(p));
}

const ImagePayload& Image::payload() const
{
    return node().as<ImagePayload>();
}

Image Image::resizable(EdgeInsets capInsets, ImageResizingMode mode) const
{
    ImagePayload p = payload();
    p.resizable = true;
    p.capInsets = capInsets;
    p.resizingMode = mode;
    return Image(std::move(p));
}

Image Image::renderingMode(ImageRenderingMode mode) const
{
    ImagePayload p = payload();
    p.renderingMode = mode;
    return Image(std::move(p));
}

Image Image::interpolation(ImageInterpolation interpolation) const
{
    ImagePayload p = payload();
    p.interpolation = interpolation;
    return Image(std::move(p));
}

Image Image::antialiased(bool antialiased) const
{
    ImagePayload p = payload();
    p.antialiased = antialiased;
    return Image(std::move(p));
}

ShapeView::ShapeView(Shape shape)
    : View(shape)
{
}

ShapeView::ShapeView(ShapePayload payload)
    : View(ViewNode::make(ViewKind::shape, std::move(payload)))
{
}

ShapeView ShapeView::fill(const Paint& paint) const
{
    ShapePayload p = node().as<ShapePayload>();
    p.fill = paint;
    return ShapeView(std::move(p));
}

ShapeView ShapeView::stroke(const Paint& paint, double lineWidth) const
{
    StrokeStyle style;
    style.lineWidth = lineWidth;
    return stroke(paint, style);
}

ShapeView ShapeView::stroke(const Paint& paint, const StrokeStyle& style) const
{
    ShapePayload p = node().as<ShapePayload>();
    p.stroke = paint;
    p.strokeStyle = style;
    p.strokeInside = false;
    return ShapeView(std::move(p));
}

ShapeView ShapeView::strokeBorder(const Paint& paint, double lineWidth) const
{
    StrokeStyle style;
    style.lineWidth = lineWidth;
    return strokeBorder(paint, style);
}

ShapeView ShapeView::strokeBorder(const Paint& paint, const StrokeStyle& style) const
{
    ShapePayload p = node().as<ShapePayload>();
    p.stroke = paint;
    p.strokeStyle = style;
    p.strokeInside = true;
    return ShapeView(std::move(p));
}

Spacer::Spacer(std::optional<double> minLength)
    : View(ViewNode::make(ViewKind::spacer, SpacerPayload{minLength}))
{
}

Divider::Divider()
    : View(ViewNode::make(ViewKind::divider, DividerPayload{}))
{
}

AnyView::AnyView(View content)
    : View(ViewNode::make(ViewKind::anyView, AnyViewPayload{std::move(content)}))
{
}

} // namespace platform::ui
