#include "platform/ui/description/View.h"

#include <algorithm>

#include <cmath>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

namespace {

const std::shared_ptr<const ViewNode>& emptyNode()
{
    static const std::shared_ptr<const ViewNode> node = ViewNode::make(ViewKind::empty, EmptyPayload{});
    return node;
}

} // namespace

View::View()
    : node_(emptyNode())
{
}

View::View(const Color& color)
    : node_(ViewNode::make(ViewKind::fill, FillPayload{color}))
{
}

View::View(const LinearGradient& gradient)
    : node_(ViewNode::make(ViewKind::fill, FillPayload{gradient}))
{
}

View::View(const RadialGradient& gradient)
    : node_(ViewNode::make(ViewKind::fill, FillPayload{gradient}))
{
}

View::View(const Shape& shape)
    : node_(ViewNode::make(ViewKind::shape, ShapePayload{shape, {}, {}, {}, false}))
{
}

View::View(std::shared_ptr<const ViewNode> node)
    : node_(node ? std::move(node) : emptyNode())
{
}

View View::modifier(Modifier modifier) const
{
    return View(ViewNode::make(ViewKind::modified, ModifiedPayload{std::move(modifier), *this}));
}

View View::onChangeOf(ErasedValue value, bool initial,
    std::function<void(const ErasedValue& oldValue, const ErasedValue& newValue)> action) const
{
    return modifier(OnChangeModifier{std::move(value), initial, std::move(action)});
}

View View::environmentOf(KeyInfo key, ErasedValue value) const
{
    return modifier(EnvironmentModifier{std::move(key), std::move(value)});
}

View View::preferenceOf(
    PreferenceOps ops, ErasedValue value, std::function<ErasedValue(const Rect& bounds)> anchored) const
{
    return modifier(PreferenceModifier{std::move(ops), std::move(value), std::move(anchored)});
}

View View::onPreferenceChangeOf(PreferenceOps ops, std::function<void(const ErasedValue&)> action) const
{
    return modifier(OnPreferenceChangeModifier{std::move(ops), std::move(action)});
}

namespace {
// Frame lengths come from content data: one that is not a number leaves that
// side unconstrained, a negative one is 0. (A maximum may be infinity.)
std::optional<double> frameLength(std::optional<double> length)
{
    if (!length || std::isnan(*length)) {
        return std::nullopt;
    }
    return std::max(0.0, *length);
}
std::optional<double> fixedLength(std::optional<double> length)
{
    auto sane = frameLength(length);
    return sane && std::isinf(*sane) ? std::nullopt : sane;
}
} // namespace

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const
{
    return modifier(FrameModifier{fixedLength(width), fixedLength(height), alignment});
}

View View::frame(const FrameBounds& f, Alignment alignment) const
{
    return modifier(FlexibleFrameModifier{frameLength(f.minWidth), frameLength(f.idealWidth), frameLength(f.maxWidth),
        frameLength(f.minHeight), frameLength(f.idealHeight), frameLength(f.maxHeight), alignment});
}

View View::containerRelativeFrame(AxisSet axes, int count, int span, double spacing, Alignment alignment) const
{
    return modifier(ContainerRelativeFrameModifier{axes, count, span, spacing, alignment});
}

View View::padding(double length) const
{
    return padding(EdgeInsets::all(length));
}

View View::padding(const EdgeInsets& insets) const
{
    return modifier(PaddingModifier{insets});
}

View View::padding(EdgeSet edges, double length) const
{
    EdgeInsets insets;
    insets.top = edges.contains(Edge::top) ? length : 0;
    insets.leading = edges.contains(Edge::leading) ? length : 0;
    insets.bottom = edges.contains(Edge::bottom) ? length : 0;
    insets.trailing = edges.contains(Edge::trailing) ? length : 0;
    return padding(insets);
}

View View::offset(double x, double y) const
{
    return modifier(OffsetModifier{x, y});
}
View View::layoutPriority(double priority) const
{
    return modifier(LayoutPriorityModifier{priority});
}
View View::fixedSize(bool horizontal, bool vertical) const
{
    return modifier(FixedSizeModifier{horizontal, vertical});
}
View View::aspectRatio(std::optional<double> ratio, ContentMode contentMode) const
{
    return modifier(AspectRatioModifier{ratio, contentMode});
}
View View::zIndex(double value) const
{
    return modifier(ZIndexModifier{value});
}
View View::ignoresSafeArea(EdgeSet edges) const
{
    return modifier(IgnoresSafeAreaModifier{edges});
}

View View::background(const View& content, Alignment alignment) const
{
    return modifier(BackgroundModifier{content, alignment});
}

View View::overlay(const View& content, Alignment alignment) const
{
    return modifier(OverlayModifier{content, alignment});
}

View View::foregroundColor(std::optional<Color> color) const
{
    return modifier(ForegroundStyleModifier{color ? std::optional<Paint>(*color) : std::nullopt});
}

View View::foregroundStyle(const LinearGradient& gradient) const
{
    return modifier(ForegroundStyleModifier{Paint(gradient)});
}

View View::font(std::optional<Font> font) const
{
    return modifier(FontModifier{std::move(font)});
}
View View::opacity(double opacity) const
{
    return modifier(OpacityModifier{opacity});
}
View View::clipShape(const Shape& shape, bool evenOdd, bool antialiased) const
{
    return modifier(ClipShapeModifier{shape, evenOdd, antialiased});
}
View View::cornerRadius(double radius, bool antialiased) const
{
    return modifier(CornerRadiusModifier{radius, antialiased});
}
View View::clipped(bool antialiased) const
{
    return modifier(ClippedModifier{antialiased});
}
View View::shadow(const Color& color, double radius, double x, double y) const
{
    return modifier(ShadowModifier{color, radius, x, y});
}
View View::blur(double radius, bool opaque) const
{
    return modifier(BlurModifier{radius, opaque});
}
View View::rotationEffect(Angle angle, UnitPoint anchor) const
{
    return modifier(RotationModifier{angle, anchor});
}
View View::scaleEffect(double scale, UnitPoint anchor) const
{
    return scaleEffect(scale, scale, anchor);
}
View View::scaleEffect(double x, double y, UnitPoint anchor) const
{
    return modifier(ScaleModifier{x, y, anchor});
}
View View::hidden() const
{
    return modifier(HiddenModifier{});
}

View View::animation(std::optional<Animation> animation) const
{
    return modifier(AnimationModifier{std::move(animation)});
}
View View::transition(const Transition& transition) const
{
    return modifier(TransitionModifier{transition});
}
View View::matchedGeometryEffect(
    ViewId id, Namespace ns, MatchedGeometryProperties properties, UnitPoint anchor, bool isSource) const
{
    return modifier(MatchedGeometryModifier{std::move(id), ns, properties, anchor, isSource});
}
View View::matchedGeometryEffect(ViewId id, Namespace ns) const
{
    return matchedGeometryEffect(std::move(id), ns, MatchedGeometryProperties::frame);
}

View View::lineLimit(std::optional<int> limit) const
{
    return modifier(LineLimitModifier{limit});
}
View View::multilineTextAlignment(TextAlignment alignment) const
{
    return modifier(MultilineTextAlignmentModifier{alignment});
}
View View::lineSpacing(double spacing) const
{
    return modifier(LineSpacingModifier{spacing});
}
View View::minimumScaleFactor(double factor) const
{
    return modifier(MinimumScaleFactorModifier{factor});
}
View View::truncationMode(TruncationMode mode) const
{
    return modifier(TruncationModeModifier{mode});
}

View View::id(ViewId id) const
{
    return modifier(IdModifier{std::move(id)});
}
View View::disabled(bool disabled) const
{
    return modifier(DisabledModifier{disabled});
}
View View::contentShape(const Shape& shape) const
{
    return modifier(ContentShapeModifier{shape});
}
View View::allowsHitTesting(bool enabled) const
{
    return modifier(AllowsHitTestingModifier{enabled});
}

View View::onTapGesture(std::function<void()> action, int count) const
{
    return modifier(TapGestureModifier{count, std::move(action)});
}

View View::simultaneousTapGesture(std::function<void()> action, int count) const
{
    return modifier(TapGestureModifier{count, std::move(action), true});
}

View View::onPressGesture(std::function<void()> action, std::function<void(bool)> onPressingChanged) const
{
    return modifier(PressGestureModifier{std::move(action), std::move(onPressingChanged)});
}

View View::onDragGesture(std::function<void(const DragValue&)> onChanged, std::function<void(const DragValue&)> onEnded,
    double minimumDistance) const
{
    return modifier(DragGestureModifier{finiteOr(minimumDistance, 10), std::move(onChanged), std::move(onEnded)});
}

View View::focusable(FocusableModifier handlers) const
{
    return modifier(std::move(handlers));
}

View View::onLongPressGesture(std::function<void()> action, double minimumDuration, double maximumDistance,
    std::function<void(bool)> onPressingChanged) const
{
    return modifier(
        LongPressGestureModifier{minimumDuration, maximumDistance, std::move(action), std::move(onPressingChanged)});
}

View View::onAppear(std::function<void()> action) const
{
    return modifier(OnAppearModifier{std::move(action)});
}
View View::onDisappear(std::function<void()> action) const
{
    return modifier(OnDisappearModifier{std::move(action)});
}

View View::onReceive(std::string label, SubscriptionHook connect, std::function<void(const std::any&)> action) const
{
    return modifier(OnReceiveModifier{std::move(label), std::move(connect), std::move(action)});
}

namespace {
using A = AccessibilityModifier::Attribute;
View accessibility(const View& view, A attribute, std::string text)
{
    AccessibilityModifier m;
    m.attribute = attribute;
    m.text = std::move(text);
    return view.modifier(std::move(m));
}
AccessibilityModifier attribute(A a)
{
    AccessibilityModifier m;
    m.attribute = a;
    return m;
}
} // namespace

View View::accessibilityLabel(std::string label) const
{
    return accessibility(*this, A::label, std::move(label));
}
View View::accessibilityHint(std::string hint) const
{
    return accessibility(*this, A::hint, std::move(hint));
}
View View::accessibilityValue(std::string value) const
{
    return accessibility(*this, A::value, std::move(value));
}
View View::accessibilityIdentifier(std::string identifier) const
{
    return accessibility(*this, A::identifier, std::move(identifier));
}
View View::accessibilityAddTraits(std::string traits) const
{
    return accessibility(*this, A::addTraits, std::move(traits));
}
View View::accessibilityRemoveTraits(std::string traits) const
{
    return accessibility(*this, A::removeTraits, std::move(traits));
}
View View::accessibilityHidden(bool hidden) const
{
    AccessibilityModifier m = attribute(A::hidden);
    m.flag = hidden;
    return modifier(std::move(m));
}
View View::accessibilitySortPriority(double priority) const
{
    AccessibilityModifier m = attribute(A::sortPriority);
    m.number = priority;
    return modifier(std::move(m));
}
View View::accessibilityElement(AccessibilityChildBehavior children) const
{
    AccessibilityModifier m = attribute(A::element);
    m.children = children;
    return modifier(std::move(m));
}
View View::accessibilityIgnoresInvertColors(bool ignores) const
{
    AccessibilityModifier m = attribute(A::ignoresInvertColors);
    m.flag = ignores;
    return modifier(std::move(m));
}
View View::accessibilityShowsLargeContentViewer() const
{
    AccessibilityModifier m = attribute(A::showsLargeContentViewer);
    m.flag = true;
    return modifier(std::move(m));
}

View View::accessibilityRole(AccessibilityRole role) const
{
    AccessibilityModifier m = attribute(A::role);
    m.role = role;
    return modifier(std::move(m));
}

View View::accessibilityAction(AccessibilityActionKind kind, std::function<void()> action) const
{
    AccessibilityModifier m = attribute(A::action);
    m.actionKind = kind;
    m.action = std::move(action);
    return modifier(std::move(m));
}

View View::dynamicTypeSize(ContentSizeCategory size) const
{
    return modifier(DynamicTypeSizeModifier{size, size});
}
View View::dynamicTypeSize(ContentSizeCategory minimum, ContentSizeCategory maximum) const
{
    // A range given backwards holds nothing but its lower end.
    return modifier(DynamicTypeSizeModifier{minimum, std::max(minimum, maximum)});
}
View View::preferredColorScheme(std::optional<ColorScheme> scheme) const
{
    return preference<PreferredColorSchemeKey>(scheme);
}
View View::onScrollOffsetChange(std::function<void(Point offset)> action) const
{
    return modifier(ScrollOffsetChangeModifier{std::move(action)});
}

} // namespace platform::ui
