#include "platform/ui/description/Modifier.h"

#include <atomic>
#include <type_traits>

namespace platform::ui {

// Every modified view's description node holds a modifier: a new kind larger than this belongs
// behind a pointer (BoxedModifier) rather than in every node.
static_assert(sizeof(Modifier) <= 128, "a large modifier kind makes every description node large");

std::string toString(ContentMode mode)
{
    return mode == ContentMode::fit ? "fit" : "fill";
}

std::string toString(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::leading:
        return "leading";
    case TextAlignment::center:
        return "center";
    case TextAlignment::trailing:
        return "trailing";
    }
    return "leading";
}

std::string toString(TruncationMode mode)
{
    switch (mode) {
    case TruncationMode::head:
        return "head";
    case TruncationMode::middle:
        return "middle";
    case TruncationMode::tail:
        return "tail";
    }
    return "tail";
}

Namespace Namespace::make()
{
    static std::atomic<std::uint64_t> next{1};
    return Namespace(next.fetch_add(1, std::memory_order_relaxed));
}

std::string Namespace::description() const
{
    return "Namespace(" + std::to_string(identifier_) + ")";
}

std::string toString(MatchedGeometryProperties properties)
{
    switch (properties) {
    case MatchedGeometryProperties::position:
        return "position";
    case MatchedGeometryProperties::size:
        return "size";
    case MatchedGeometryProperties::frame:
        break;
    }
    return "frame";
}

std::string toString(AccessibilityRole role)
{
    static constexpr const char* names[]
        = {"none", "window", "group", "label", "image", "heading", "button", "link", "menuButton", "checkbox", "switch",
            "slider", "spinButton", "textBox", "secureTextBox", "comboBox", "progressBar", "dialog"};
    auto index = static_cast<std::size_t>(role);
    return index < std::size(names) ? names[index] : "none";
}

std::string toString(AccessibilityActionKind kind)
{
    switch (kind) {
    case AccessibilityActionKind::magicTap:
        return "magicTap";
    case AccessibilityActionKind::activate:
        return "activate";
    case AccessibilityActionKind::escape:
        break;
    }
    return "escape";
}

std::string toString(PresentationKind kind)
{
    switch (kind) {
    case PresentationKind::sheet:
        return "sheet";
    case PresentationKind::fullScreenCover:
        return "fullScreenCover";
    case PresentationKind::alert:
        return "alert";
    case PresentationKind::confirmationDialog:
        return "confirmationDialog";
    case PresentationKind::popover:
        break;
    }
    return "popover";
}

std::string describePaint(const Paint& paint)
{
    return std::visit([](const auto& p) { return p.description(); }, paint);
}

namespace {

std::string n(double v)
{
    return formatNumber(v);
}
std::string b(bool v)
{
    return v ? "true" : "false";
}

void addOptional(std::vector<Argument>& args, const char* label, const std::optional<double>& v)
{
    if (v) {
        args.push_back({label, n(*v)});
    }
}

const char* accessibilityName(AccessibilityModifier::Attribute a)
{
    using A = AccessibilityModifier::Attribute;
    switch (a) {
    case A::label:
        return "accessibilityLabel";
    case A::hint:
        return "accessibilityHint";
    case A::value:
        return "accessibilityValue";
    case A::identifier:
        return "accessibilityIdentifier";
    case A::addTraits:
        return "accessibilityAddTraits";
    case A::removeTraits:
        return "accessibilityRemoveTraits";
    case A::hidden:
        return "accessibilityHidden";
    case A::sortPriority:
        return "accessibilitySortPriority";
    case A::element:
        return "accessibilityElement";
    case A::ignoresInvertColors:
        return "accessibilityIgnoresInvertColors";
    case A::showsLargeContentViewer:
        return "accessibilityShowsLargeContentViewer";
    case A::role:
        return "accessibilityRole";
    case A::action:
        return "accessibilityAction";
    }
    return "accessibility";
}

std::string childBehaviorName(AccessibilityChildBehavior c)
{
    switch (c) {
    case AccessibilityChildBehavior::ignore:
        return "ignore";
    case AccessibilityChildBehavior::contain:
        return "contain";
    case AccessibilityChildBehavior::combine:
        return "combine";
    }
    return "ignore";
}

struct Namer {
    std::string operator()(const FrameModifier&) const { return "frame"; }
    std::string operator()(const FlexibleFrameModifier&) const { return "frame"; }
    std::string operator()(const ContainerRelativeFrameModifier&) const { return "containerRelativeFrame"; }
    std::string operator()(const PaddingModifier&) const { return "padding"; }
    std::string operator()(const OffsetModifier&) const { return "offset"; }
    std::string operator()(const BackgroundModifier&) const { return "background"; }
    std::string operator()(const OverlayModifier&) const { return "overlay"; }
    std::string operator()(const ForegroundStyleModifier&) const { return "foregroundStyle"; }
    std::string operator()(const FontModifier&) const { return "font"; }
    std::string operator()(const OpacityModifier&) const { return "opacity"; }
    std::string operator()(const ClipShapeModifier&) const { return "clipShape"; }
    std::string operator()(const CornerRadiusModifier&) const { return "cornerRadius"; }
    std::string operator()(const ClippedModifier&) const { return "clipped"; }
    std::string operator()(const ShadowModifier&) const { return "shadow"; }
    std::string operator()(const BlurModifier&) const { return "blur"; }
    std::string operator()(const RotationModifier&) const { return "rotationEffect"; }
    std::string operator()(const ScaleModifier&) const { return "scaleEffect"; }
    std::string operator()(const ZIndexModifier&) const { return "zIndex"; }
    std::string operator()(const LayoutPriorityModifier&) const { return "layoutPriority"; }
    std::string operator()(const FixedSizeModifier&) const { return "fixedSize"; }
    std::string operator()(const AspectRatioModifier&) const { return "aspectRatio"; }
    std::string operator()(const HiddenModifier&) const { return "hidden"; }
    std::string operator()(const DisabledModifier&) const { return "disabled"; }
    std::string operator()(const IdModifier&) const { return "id"; }
    std::string operator()(const TapGestureModifier& m) const
    {
        if (m.secondary)
            return "onSecondaryClick";
        return m.simultaneous ? "simultaneousTapGesture" : "onTapGesture";
    }
    std::string operator()(const LongPressGestureModifier&) const { return "onLongPressGesture"; }
    std::string operator()(const OnAppearModifier&) const { return "onAppear"; }
    std::string operator()(const OnDisappearModifier&) const { return "onDisappear"; }
    std::string operator()(const OnReceiveModifier&) const { return "onReceive"; }
    std::string operator()(const EnvironmentModifier&) const { return "environment"; }
    std::string operator()(const PreferenceModifier& m) const { return m.anchored ? "anchorPreference" : "preference"; }
    std::string operator()(const OnPreferenceChangeModifier&) const { return "onPreferenceChange"; }
    std::string operator()(const AccessibilityModifier& m) const { return accessibilityName(m.attribute); }
    std::string operator()(const LineLimitModifier&) const { return "lineLimit"; }
    std::string operator()(const MultilineTextAlignmentModifier&) const { return "multilineTextAlignment"; }
    std::string operator()(const LineSpacingModifier&) const { return "lineSpacing"; }
    std::string operator()(const MinimumScaleFactorModifier&) const { return "minimumScaleFactor"; }
    std::string operator()(const TruncationModeModifier&) const { return "truncationMode"; }
    std::string operator()(const ContentShapeModifier&) const { return "contentShape"; }
    std::string operator()(const AllowsHitTestingModifier&) const { return "allowsHitTesting"; }
    std::string operator()(const IgnoresSafeAreaModifier&) const { return "ignoresSafeArea"; }
    std::string operator()(const AnimationModifier&) const { return "animation"; }
    std::string operator()(const TransitionModifier&) const { return "transition"; }
    std::string operator()(const MatchedGeometryModifier&) const { return "matchedGeometryEffect"; }
    std::string operator()(const OnChangeModifier&) const { return "onChange"; }
    std::string operator()(const PressGestureModifier&) const { return "onPressGesture"; }
    std::string operator()(const DragGestureModifier&) const { return "onDragGesture"; }
    std::string operator()(const FocusableModifier&) const { return "focusable"; }
    std::string operator()(const PresentationModifier& m) const { return toString(m.kind); }
    std::string operator()(const DynamicTypeSizeModifier&) const { return "dynamicTypeSize"; }
    std::string operator()(const ScrollOffsetChangeModifier&) const { return "onScrollOffsetChange"; }
};

struct Arguer {
    using Args = std::vector<Argument>;

    Args operator()(const FrameModifier& m) const
    {
        Args a;
        addOptional(a, "width", m.width);
        addOptional(a, "height", m.height);
        a.push_back({"alignment", m.alignment.description()});
        return a;
    }
    Args operator()(const FlexibleFrameModifier& m) const
    {
        Args a;
        addOptional(a, "minWidth", m.minWidth);
        addOptional(a, "idealWidth", m.idealWidth);
        addOptional(a, "maxWidth", m.maxWidth);
        addOptional(a, "minHeight", m.minHeight);
        addOptional(a, "idealHeight", m.idealHeight);
        addOptional(a, "maxHeight", m.maxHeight);
        a.push_back({"alignment", m.alignment.description()});
        return a;
    }
    Args operator()(const ContainerRelativeFrameModifier& m) const
    {
        return {{"", m.axes.description()}, {"count", std::to_string(m.count)}, {"span", std::to_string(m.span)},
            {"spacing", n(m.spacing)}, {"alignment", m.alignment.description()}};
    }
    Args operator()(const PaddingModifier& m) const
    {
        return {{"top", n(m.insets.top)}, {"leading", n(m.insets.leading)}, {"bottom", n(m.insets.bottom)},
            {"trailing", n(m.insets.trailing)}};
    }
    Args operator()(const OffsetModifier& m) const { return {{"x", n(m.x)}, {"y", n(m.y)}}; }
    Args operator()(const BackgroundModifier& m) const { return {{"alignment", m.alignment.description()}}; }
    Args operator()(const OverlayModifier& m) const { return {{"alignment", m.alignment.description()}}; }
    Args operator()(const ForegroundStyleModifier& m) const
    {
        return {{"", m.paint ? describePaint(*m.paint) : "nil"}};
    }
    Args operator()(const FontModifier& m) const { return {{"", m.font ? m.font->description() : "nil"}}; }
    Args operator()(const OpacityModifier& m) const { return {{"", n(m.opacity)}}; }
    Args operator()(const ClipShapeModifier& m) const
    {
        Args a{{"", m.shape.description()}};
        if (m.evenOdd) {
            a.push_back({"style", "evenOdd"});
        }
        if (!m.antialiased) {
            a.push_back({"antialiased", "false"});
        }
        return a;
    }
    Args operator()(const CornerRadiusModifier& m) const
    {
        return {{"", n(m.radius)}, {"antialiased", b(m.antialiased)}};
    }
    Args operator()(const ClippedModifier& m) const { return {{"antialiased", b(m.antialiased)}}; }
    Args operator()(const ShadowModifier& m) const
    {
        return {{"color", m.color.description()}, {"radius", n(m.radius)}, {"x", n(m.x)}, {"y", n(m.y)}};
    }
    Args operator()(const BlurModifier& m) const { return {{"radius", n(m.radius)}, {"opaque", b(m.opaque)}}; }
    Args operator()(const RotationModifier& m) const
    {
        return {{"degrees", n(m.angle.degrees())}, {"anchor", m.anchor.description()}};
    }
    Args operator()(const ScaleModifier& m) const
    {
        return {{"x", n(m.x)}, {"y", n(m.y)}, {"anchor", m.anchor.description()}};
    }
    Args operator()(const ZIndexModifier& m) const { return {{"", n(m.value)}}; }
    Args operator()(const LayoutPriorityModifier& m) const { return {{"", n(m.value)}}; }
    Args operator()(const FixedSizeModifier& m) const
    {
        return {{"horizontal", b(m.horizontal)}, {"vertical", b(m.vertical)}};
    }
    Args operator()(const AspectRatioModifier& m) const
    {
        return {{"", m.ratio ? n(*m.ratio) : "nil"}, {"contentMode", toString(m.contentMode)}};
    }
    Args operator()(const HiddenModifier&) const { return {}; }
    Args operator()(const DisabledModifier& m) const { return {{"", b(m.disabled)}}; }
    Args operator()(const IdModifier& m) const { return {{"", m.id.description()}}; }
    Args operator()(const TapGestureModifier& m) const { return {{"count", std::to_string(m.count)}}; }
    Args operator()(const LongPressGestureModifier& m) const
    {
        return {{"minimumDuration", n(m.minimumDuration)}, {"maximumDistance", n(m.maximumDistance)}};
    }
    Args operator()(const OnAppearModifier&) const { return {}; }
    Args operator()(const OnDisappearModifier&) const { return {}; }
    Args operator()(const OnReceiveModifier& m) const { return {{"", m.label}}; }
    Args operator()(const EnvironmentModifier& m) const { return {{m.key.name, m.value.description()}}; }
    Args operator()(const PreferenceModifier& m) const
    {
        if (m.anchored) {
            return {{"key", m.ops.key.name}};
        }
        return {{"key", m.ops.key.name}, {"value", m.value.description()}};
    }
    Args operator()(const OnPreferenceChangeModifier& m) const { return {{"", m.ops.key.name}}; }
    Args operator()(const AccessibilityModifier& m) const
    {
        using A = AccessibilityModifier::Attribute;
        switch (m.attribute) {
        case A::hidden:
        case A::ignoresInvertColors:
            return {{"", b(m.flag)}};
        case A::showsLargeContentViewer:
            return {};
        case A::role:
            return {{"", toString(m.role)}};
        case A::action:
            return {{"", toString(m.actionKind)}};
        case A::sortPriority:
            return {{"", n(m.number)}};
        case A::element:
            return {{"children", childBehaviorName(m.children)}};
        default:
            return {{"", "\"" + m.text + "\""}};
        }
    }
    Args operator()(const LineLimitModifier& m) const { return {{"", m.limit ? std::to_string(*m.limit) : "nil"}}; }
    Args operator()(const MultilineTextAlignmentModifier& m) const { return {{"", toString(m.alignment)}}; }
    Args operator()(const LineSpacingModifier& m) const { return {{"", n(m.spacing)}}; }
    Args operator()(const MinimumScaleFactorModifier& m) const { return {{"", n(m.factor)}}; }
    Args operator()(const TruncationModeModifier& m) const { return {{"", toString(m.mode)}}; }
    Args operator()(const ContentShapeModifier& m) const { return {{"", m.shape.description()}}; }
    Args operator()(const AllowsHitTestingModifier& m) const { return {{"", b(m.enabled)}}; }
    Args operator()(const IgnoresSafeAreaModifier& m) const { return {{"edges", m.edges.description()}}; }
    Args operator()(const AnimationModifier& m) const
    {
        return {{"", m.animation ? m.animation->description() : "nil"}};
    }
    Args operator()(const TransitionModifier& m) const { return {{"", m.transition.description()}}; }
    Args operator()(const MatchedGeometryModifier& m) const
    {
        return {{"id", m.id.description()}, {"in", m.ns.description()}, {"properties", toString(m.properties)},
            {"anchor", m.anchor.description()}, {"isSource", b(m.isSource)}};
    }
    Args operator()(const PressGestureModifier&) const { return {}; }
    Args operator()(const DragGestureModifier& m) const { return {{"minimumDistance", n(m.minimumDistance)}}; }
    Args operator()(const FocusableModifier&) const { return {}; }
    Args operator()(const DynamicTypeSizeModifier& m) const
    {
        if (m.minimum == m.maximum) {
            return {{"", toString(m.minimum)}};
        }
        return {{"", toString(m.minimum) + "..." + toString(m.maximum)}};
    }
    Args operator()(const ScrollOffsetChangeModifier&) const { return {}; }
    Args operator()(const PresentationModifier& m) const
    {
        Args a{{"isPresented", b(m.isPresented && m.isPresented())}};
        if (m.kind == PresentationKind::popover) {
            a.push_back({"arrowEdge", toString(m.arrowEdge)});
        }
        return a;
    }
    Args operator()(const OnChangeModifier& m) const
    {
        Args a{{"of", m.value.description()}};
        if (m.initial) {
            a.push_back({"initial", "true"});
        }
        return a;
    }
};

} // namespace

std::string Modifier::name() const
{
    return visit(Namer{});
}

std::vector<Argument> Modifier::arguments() const
{
    return visit(Arguer{});
}

std::string Modifier::description() const
{
    std::string out = name() + "(";
    bool first = true;
    for (const auto& arg : arguments()) {
        out += first ? "" : ", ";
        out += arg.label.empty() ? arg.value : arg.label + ": " + arg.value;
        first = false;
    }
    return out + ")";
}

std::vector<std::pair<std::string, View>> Modifier::secondaryViews() const
{
    if (auto m = as<BackgroundModifier>()) {
        return {{"background", m->content}};
    }
    if (auto m = as<OverlayModifier>()) {
        return {{"overlay", m->content}};
    }
    return {};
}

} // namespace platform::ui
