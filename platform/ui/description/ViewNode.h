#pragma once

// The inside of a view description: one node per primitive or modifier. The
// runtime, layout and painter read it; view writers build it through the view
// types (Text, VStack, ...) and the modifier methods of View.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/TextRun.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewId.h"
#include "platform/ui/graphics/ImageInterpolation.h"

namespace platform::ui {

class Component;
class NativeHostContent;
class Layout;
class CanvasContext;

enum class ViewKind : std::uint8_t {
    empty,
    text,
    image,
    fill, // a colour or a gradient filling its frame
    shape,
    spacer,
    divider,
    stack,
    group, // also ForEach: children that join the enclosing container
    section,
    geometryReader,
    scrollView,
    grid,
    viewThatFits,
    anyView,
    component,
    modified,
    nativeHost, // content drawn by the toolkit (NativeHost.h)
    customLayout, // children placed by a layout object (CustomLayout.h)
    canvas // drawn by a callback (Canvas.h)
};

enum class ImageRenderingMode : std::uint8_t { original, templateImage };
enum class ImageResizingMode : std::uint8_t { stretch, tile };

struct ImageSource {
    enum class Kind : std::uint8_t { file, data, symbol, placeholder };
    Kind kind = Kind::placeholder;
    std::string name; // the path, the symbol name or a label for data
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    Size placeholderSize;

    friend bool operator==(const ImageSource& a, const ImageSource& b)
    {
        return a.kind == b.kind && a.name == b.name && a.bytes == b.bytes && a.placeholderSize == b.placeholderSize;
    }
};

struct ImagePayload {
    ImageSource source;
    bool resizable = false;
    EdgeInsets capInsets;
    ImageResizingMode resizingMode = ImageResizingMode::stretch;
    ImageRenderingMode renderingMode = ImageRenderingMode::original;
    // None set: medium.
    std::optional<ImageInterpolation> interpolation;
    // Whether the picture's edges are smoothed where they fall between pixels (rotated, say).
    bool antialiased = false;
    double scale = 1; // pixels per point of the image's own size
};

struct FillPayload {
    Paint paint;
};

struct ShapePayload {
    Shape shape;
    std::optional<Paint> fill; // absent with no stroke: the foreground style
    std::optional<Paint> stroke;
    StrokeStyle strokeStyle;
    bool strokeInside = false; // strokeBorder: the stroke stays within the frame
};

struct SpacerPayload {
    std::optional<double> minLength;
};

enum class StackAxis : std::uint8_t { vertical, horizontal, depth };

struct PinnedViews {
    bool sectionHeaders = false;
    bool sectionFooters = false;

    friend bool operator==(const PinnedViews&, const PinnedViews&) = default;
};

struct StackPayload {
    StackAxis axis = StackAxis::vertical;
    Alignment alignment;
    std::optional<double> spacing;
    bool lazy = false;
    PinnedViews pinned;
    std::vector<View> children;
};

// A group of views that join the enclosing container; a ForEach is a group whose
// children carry explicit identities.
struct GroupPayload {
    std::vector<View> children;
    std::vector<ViewId> ids;
    bool forEach = false;
};

struct SectionPayload {
    View header;
    std::vector<View> content;
    View footer;
};

// What a geometry reader's content learns about the space it was given.
struct GeometryProxy {
    Size size;
    Rect globalFrame;
    Size containerSize;

    friend bool operator==(const GeometryProxy&, const GeometryProxy&) = default;
};

struct GeometryReaderPayload {
    std::function<View(const GeometryProxy&)> content;
};

struct ScrollViewPayload {
    AxisSet axes = AxisSet::onlyVertical();
    bool showsIndicators = true;
    View content;
};

struct GridItem {
    enum class Kind : std::uint8_t { fixed, flexible, adaptive };
    Kind kind = Kind::flexible;
    double minimum = 10; // fixed: the size
    double maximum = infinity;
    std::optional<double> spacing;
    std::optional<Alignment> alignment;

    static GridItem fixed(double size) { return {Kind::fixed, size, size, {}, {}}; }
    static GridItem flexible(double minimum = 10, double maximum = infinity)
    {
        return {Kind::flexible, minimum, maximum, {}, {}};
    }
    static GridItem adaptive(double minimum, double maximum = infinity)
    {
        return {Kind::adaptive, minimum, maximum, {}, {}};
    }
    GridItem withSpacing(double s) const
    {
        GridItem item = *this;
        item.spacing = s;
        return item;
    }
    GridItem withAlignment(Alignment a) const
    {
        GridItem item = *this;
        item.alignment = a;
        return item;
    }
    std::string description() const;
};

// A vertical grid has columns and grows downwards; a horizontal grid has rows.
struct GridPayload {
    Axis axis = Axis::vertical;
    std::vector<GridItem> items;
    Alignment alignment;
    std::optional<double> spacing;
    PinnedViews pinned;
    std::vector<View> children;
};

struct ViewThatFitsPayload {
    AxisSet axes = AxisSet::both();
    std::vector<View> children;
};

struct AnyViewPayload {
    View content;
};

struct ComponentPayload {
    std::shared_ptr<const Component> component;
};

struct ModifiedPayload {
    Modifier modifier;
    View content;
};

struct NativeHostPayload {
    std::shared_ptr<NativeHostContent> content;
    std::optional<Size> idealSize;
};

struct CustomLayoutPayload {
    std::shared_ptr<const Layout> layout;
    std::vector<View> children;
};

struct CanvasPayload {
    std::function<void(CanvasContext&)> draw;
};

struct EmptyPayload { };
struct DividerPayload { };

// A node holds only its own payload: nodes are made by the ten thousand and most are modifiers and
// components of a few dozen bytes, which a variant as large as the largest payload would pad to
// hundreds. `as<P>()` checks the kind of payload like `std::get` does.
struct ViewNode {
    using Payload = std::variant<EmptyPayload, TextPayload, ImagePayload, FillPayload, ShapePayload, SpacerPayload,
        DividerPayload, StackPayload, GroupPayload, SectionPayload, GeometryReaderPayload, ScrollViewPayload,
        GridPayload, ViewThatFitsPayload, AnyViewPayload, ComponentPayload, ModifiedPayload, NativeHostPayload,
        CustomLayoutPayload, CanvasPayload>;

    ViewKind kind = ViewKind::empty;

    template <typename P> const P& as() const;
    template <typename P> static std::shared_ptr<const ViewNode> make(ViewKind kind, P payload);

protected:
    ViewNode(ViewKind nodeKind, std::uint8_t payloadIndex)
        : kind(nodeKind)
        , payloadIndex_(payloadIndex)
    {
    }
    ViewNode(const ViewNode&) = default;
    ~ViewNode() = default;

    template <typename P> static constexpr std::uint8_t indexOf() { return indexIn<P>(std::in_place_type<Payload>); }
    template <typename P, typename... Ps>
    static constexpr std::uint8_t indexIn(std::in_place_type_t<std::variant<Ps...>>)
    {
        static_assert((std::is_same_v<P, Ps> || ...), "not a payload of a view node");
        std::uint8_t index = 0;
        (void)((std::is_same_v<P, Ps> ? false : (++index, true)) && ...);
        return index;
    }

private:
    std::uint8_t payloadIndex_ = 0;
};

namespace detail {
template <typename P> struct ViewNodeWith final : ViewNode {
    ViewNodeWith(ViewKind nodeKind, std::uint8_t payloadIndex, P value)
        : ViewNode(nodeKind, payloadIndex)
        , payload(std::move(value))
    {
    }
    P payload;
};
} // namespace detail

template <typename P> const P& ViewNode::as() const
{
    if (payloadIndex_ != indexOf<P>()) {
        throw std::bad_variant_access();
    }
    return static_cast<const detail::ViewNodeWith<P>*>(this)->payload;
}

template <typename P> std::shared_ptr<const ViewNode> ViewNode::make(ViewKind kind, P payload)
{
    return std::make_shared<const detail::ViewNodeWith<P>>(kind, indexOf<P>(), std::move(payload));
}

std::string toString(ViewKind kind);

} // namespace platform::ui
