#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/description/ErasedValue.h"
#include "platform/ui/description/Subscription.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewId.h"
#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/AngularGradient.h"
#include "platform/ui/graphics/Animation.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Gradient.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/graphics/Transition.h"

namespace platform::ui {

enum class ContentMode : std::uint8_t { fit, fill };
enum class TextAlignment : std::uint8_t { leading, center, trailing };
enum class TruncationMode : std::uint8_t { head, middle, tail };
enum class AccessibilityChildBehavior : std::uint8_t { ignore, contain, combine };

// What an accessibility element is, in the terms a window toolkit's accessibility layer uses.
enum class AccessibilityRole : std::uint8_t {
    none, // as the view's kind says (text: label, image: image; a container: its children)
    window,
    group,
    label,
    image,
    heading,
    button,
    link,
    menuButton,
    checkbox,
    switchControl,
    slider,
    spinButton,
    textBox,
    secureTextBox,
    comboBox,
    progressBar,
    dialog,
};
std::string toString(AccessibilityRole role);

// What an assistive technology can ask of an element: escape is the gesture that dismisses or
// backs out, magicTap the one for the element's main action, activate its default action (what
// a tap would do, for an element whose tap the control's own action does not cover).
enum class AccessibilityActionKind : std::uint8_t { escape, magicTap, activate };
std::string toString(AccessibilityActionKind kind);

std::string toString(ContentMode mode);
std::string toString(TextAlignment alignment);
std::string toString(TruncationMode mode);

// What fills a shape or text: a colour or a gradient.
using Paint = std::variant<Color, LinearGradient, RadialGradient, AngularGradient>;
std::string describePaint(const Paint& paint);

// One argument of a modifier as printed: its label and its value's text.
struct Argument {
    std::string label;
    std::string value;

    friend bool operator==(const Argument&, const Argument&) = default;
};

// frame(width:height:alignment:): an absent length keeps the proposal of that axis.
struct FrameModifier {
    std::optional<double> width;
    std::optional<double> height;
    Alignment alignment;
};

// frame(minWidth:idealWidth:maxWidth:minHeight:idealHeight:maxHeight:alignment:);
// an absent bound leaves that side unconstrained, a maximum may be infinity.
struct FlexibleFrameModifier {
    std::optional<double> minWidth;
    std::optional<double> idealWidth;
    std::optional<double> maxWidth;
    std::optional<double> minHeight;
    std::optional<double> idealHeight;
    std::optional<double> maxHeight;
    Alignment alignment;
};

// The view takes `span` of `count` equal parts (less the spacing between parts)
// of the nearest container's size (a scroll view's visible size, or the window) on the given axes.
struct ContainerRelativeFrameModifier {
    AxisSet axes;
    int count = 1;
    int span = 1;
    double spacing = 0;
    Alignment alignment;
};

struct PaddingModifier {
    EdgeInsets insets;
};

struct OffsetModifier {
    double x = 0;
    double y = 0;
};

struct BackgroundModifier {
    View content;
    Alignment alignment;
};

struct OverlayModifier {
    View content;
    Alignment alignment;
};

// Colour (or gradient) of text and of shapes without their own fill; absent restores the default.
struct ForegroundStyleModifier {
    std::optional<Paint> paint;
};

struct FontModifier {
    std::optional<Font> font;
};

struct OpacityModifier {
    double opacity = 1;
};

struct ClipShapeModifier {
    Shape shape;
    bool evenOdd = false;
    bool antialiased = true;
};

struct CornerRadiusModifier {
    double radius = 0;
    bool antialiased = true;
};

// Clips to the view's bounds.
struct ClippedModifier {
    bool antialiased = false;
};

struct ShadowModifier {
    Color color = Color::black().opacity(0.33);
    double radius = 0;
    double x = 0;
    double y = 0;
};

struct BlurModifier {
    double radius = 0;
    bool opaque = false;
};

struct RotationModifier {
    Angle angle;
    UnitPoint anchor = UnitPoint::center();
};

struct ScaleModifier {
    double x = 1;
    double y = 1;
    UnitPoint anchor = UnitPoint::center();
};

struct ZIndexModifier {
    double value = 0;
};

struct LayoutPriorityModifier {
    double value = 0;
};

// Proposes nothing on the chosen axes, so the view takes its ideal size there.
struct FixedSizeModifier {
    bool horizontal = true;
    bool vertical = true;
};

// Without a ratio, the content's own ideal proportions.
struct AspectRatioModifier {
    std::optional<double> ratio;
    ContentMode contentMode = ContentMode::fit;
};

// Laid out as usual but neither drawn nor hit.
struct HiddenModifier { };

struct DisabledModifier {
    bool disabled = true;
};

struct IdModifier {
    ViewId id;
};

// A tap of `count` taps. The innermost exclusive tap gesture (or press gesture) under the pointer
// runs; simultaneous ones run as well, after it. A secondary one answers only a click of the
// secondary (right) button, the innermost one under the pointer, and no ordinary tap.
struct TapGestureModifier {
    int count = 1;
    std::function<void()> action;
    bool simultaneous = false;
    bool secondary = false;
};

// A press as buttons take it: pressing while the pointer is down over the view, the action on a
// release over it, however long it was held; a drag that scrolls cancels it.
struct PressGestureModifier {
    std::function<void()> action;
    std::function<void(bool)> onPressingChanged;
};

// Where a drag is, in the coordinates of the view it is attached to.
struct DragValue {
    Point startLocation;
    Point location;
    Point translation;
    Size size; // the view's size

    friend bool operator==(const DragValue&, const DragValue&) = default;
};

// A drag over the view: it starts once the pointer moved `minimumDistance` (0: at once) and
// then takes the pointer (no scrolling, no taps).
struct DragGestureModifier {
    double minimumDistance = 10;
    std::function<void(const DragValue&)> onChanged;
    std::function<void(const DragValue&)> onEnded;
};

// A key as the window reports it: its name ("Return", "Escape", "Tab", "BackSpace", "Delete",
// "Left", "Right", "Up", "Down", "Home", "End", "Page_Up", "Page_Down", "space", "a", ...).
struct KeyStroke {
    std::string key;
    bool shift = false;
    bool control = false;

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// A view that can take the keyboard focus (a tap on it gives it the focus; Tab moves it on) and
// then hears keys and typed text.
struct FocusableModifier {
    std::function<bool(const KeyStroke&)> onKey;
    std::function<void(const std::string&)> onText;
    std::function<void(bool)> onFocusChange;
};

struct LongPressGestureModifier {
    double minimumDuration = 0.5;
    double maximumDistance = 10;
    std::function<void()> action;
    std::function<void(bool)> onPressingChanged;
};

struct OnAppearModifier {
    std::function<void()> action;
};

struct OnDisappearModifier {
    std::function<void()> action;
};

// Subscribes when the view appears, cancels when it disappears; values reach
// the latest action on the main queue.
struct OnReceiveModifier {
    std::string label;
    SubscriptionHook connect;
    std::function<void(const std::any&)> action;
};

struct EnvironmentModifier {
    KeyInfo key;
    ErasedValue value;
};

// A preference value the view hands up; with `anchored`, made from the view's
// frame in global coordinates after layout.
struct PreferenceModifier {
    PreferenceOps ops;
    ErasedValue value;
    std::function<ErasedValue(const Rect& bounds)> anchored;
    // Combined with what the view's own subtree hands up (which wins where both say
    // something), instead of replacing it.
    bool combined = false;
};

struct OnPreferenceChangeModifier {
    PreferenceOps ops;
    std::function<void(const ErasedValue&)> action;
};

struct AccessibilityModifier {
    enum class Attribute : std::uint8_t {
        label,
        hint,
        value,
        identifier,
        addTraits,
        removeTraits,
        hidden,
        sortPriority,
        element,
        ignoresInvertColors,
        showsLargeContentViewer,
        role,
        action
    };
    Attribute attribute = Attribute::label;
    std::string text;
    double number = 0;
    bool flag = false;
    AccessibilityChildBehavior children = AccessibilityChildBehavior::ignore;
    AccessibilityRole role = AccessibilityRole::none;
    AccessibilityActionKind actionKind = AccessibilityActionKind::escape;
    std::function<void()> action;
};

struct LineLimitModifier {
    std::optional<int> limit;
};

struct MultilineTextAlignmentModifier {
    TextAlignment alignment = TextAlignment::leading;
};

struct LineSpacingModifier {
    double spacing = 0;
};

struct MinimumScaleFactorModifier {
    double factor = 1;
};

struct TruncationModeModifier {
    TruncationMode mode = TruncationMode::tail;
};

// The area that receives taps, instead of the drawn content.
struct ContentShapeModifier {
    Shape shape;
};

struct AllowsHitTestingModifier {
    bool enabled = true;
};

struct IgnoresSafeAreaModifier {
    EdgeSet edges = EdgeSet::all();
};

// Every change of the animatable values inside the modified view (opacity, scale, rotation,
// corner radius, colours, frames, insertions and removals) animates with `animation`; an empty
// animation switches animation off there, also inside an animated change.
struct AnimationModifier {
    std::optional<Animation> animation;
};

// How the view enters when it is inserted and leaves when it is removed in an animated change.
struct TransitionModifier {
    Transition transition;
};

// The scope of matched-geometry ids: views with the same id in the same namespace share geometry.
class Namespace {
public:
    Namespace() = default;
    // A namespace no other has been given.
    static Namespace make();

    std::uint64_t identifier() const { return identifier_; }
    friend bool operator==(const Namespace&, const Namespace&) = default;
    std::string description() const;

private:
    explicit Namespace(std::uint64_t identifier)
        : identifier_(identifier)
    {
    }
    std::uint64_t identifier_ = 0;
};

// Which part of its source's geometry a matched view takes.
enum class MatchedGeometryProperties : std::uint8_t { position = 1, size = 2, frame = 3 };
std::string toString(MatchedGeometryProperties properties);

// Views of one id and namespace share geometry: a view that is not the source takes the
// source's frame; a view inserted as another of its id is removed, in an animated change,
// comes from where that other one was.
struct MatchedGeometryModifier {
    ViewId id;
    Namespace ns;
    MatchedGeometryProperties properties = MatchedGeometryProperties::frame;
    UnitPoint anchor = UnitPoint::center();
    bool isSource = true;
};

// Runs `action` with the old and the new value after an update in which the value changed
// (and with the value twice when the view appears, if `initial`).
struct OnChangeModifier {
    ErasedValue value;
    bool initial = false;
    std::function<void(const ErasedValue& oldValue, const ErasedValue& newValue)> action;
};

enum class PresentationKind : std::uint8_t { sheet, fullScreenCover, alert, confirmationDialog, popover };
std::string toString(PresentationKind kind);

// A view presented above the window while `isPresented()` holds: a sheet, a full-screen cover,
// an alert, a confirmation dialog or a popover hanging from the modified view's `arrowEdge`.
// `content` makes the whole presented surface; inside it the environment's dismiss action calls
// `dismiss` (which sets the presenting binding to false). `onDismiss` runs once each time the
// presentation goes away.
struct PresentationModifier {
    PresentationKind kind = PresentationKind::sheet;
    std::function<bool()> isPresented;
    std::function<void()> dismiss;
    std::function<View()> content;
    std::function<void()> onDismiss;
    Edge arrowEdge = Edge::bottom;
    // How to hear of the binding changing elsewhere (a model's property), if it can say.
    ChangeHook changes;
    // What the Escape key does while this is the latest presentation; none: it dismisses. An
    // alert or dialog answers it with its cancel button (closing, then acting) and, without one,
    // ignores it.
    std::function<void()> escape;
};

// The content size categories the subtree may use: the environment's, brought within the range.
struct DynamicTypeSizeModifier {
    ContentSizeCategory minimum = ContentSizeCategory::extraSmall;
    ContentSizeCategory maximum = ContentSizeCategory::accessibilityExtraExtraExtraLarge;
};

// The colour scheme a view asks the whole window to take (preferredColorScheme()); the one
// asked for last in the tree wins.
struct PreferredColorSchemeKey {
    using Value = std::optional<ColorScheme>;
    static constexpr const char* name = "preferredColorScheme";
    static Value defaultValue() { return std::nullopt; }
    static void reduce(Value& value, Value next)
    {
        if (next) {
            value = next;
        }
    }
};

// Hears the content offset of the scroll view it wraps after each layout that moved it.
struct ScrollOffsetChangeModifier {
    std::function<void(Point offset)> action;
};

// A modifier kind kept behind a pointer: the few large kinds would otherwise make every modifier
// (and every description node that holds one) as large as they are.
template <typename M> struct BoxedModifier {
    std::shared_ptr<const M> value;
};

// One operation that wraps a view: a record of the operation's name and arguments.
class Modifier {
public:
    using Value = std::variant<FrameModifier, FlexibleFrameModifier, ContainerRelativeFrameModifier, PaddingModifier,
        OffsetModifier, BackgroundModifier, OverlayModifier, ForegroundStyleModifier, FontModifier, OpacityModifier,
        ClipShapeModifier, CornerRadiusModifier, ClippedModifier, ShadowModifier, BlurModifier, RotationModifier,
        ScaleModifier, ZIndexModifier, LayoutPriorityModifier, FixedSizeModifier, AspectRatioModifier, HiddenModifier,
        DisabledModifier, IdModifier, TapGestureModifier, LongPressGestureModifier, OnAppearModifier,
        OnDisappearModifier, OnReceiveModifier, EnvironmentModifier, PreferenceModifier, OnPreferenceChangeModifier,
        AccessibilityModifier, LineLimitModifier, MultilineTextAlignmentModifier, LineSpacingModifier,
        MinimumScaleFactorModifier, TruncationModeModifier, ContentShapeModifier, AllowsHitTestingModifier,
        IgnoresSafeAreaModifier, AnimationModifier, BoxedModifier<TransitionModifier>, MatchedGeometryModifier,
        OnChangeModifier, PressGestureModifier, DragGestureModifier, FocusableModifier,
        BoxedModifier<PresentationModifier>, DynamicTypeSizeModifier, ScrollOffsetChangeModifier>;

    template <typename M>
    requires std::is_constructible_v<Value, M> Modifier(M value)
        : value_(std::move(value))
    {
    }
    template <typename M>
    requires std::is_constructible_v<Value, BoxedModifier<M>> Modifier(M value)
        : value_(BoxedModifier<M>{std::make_shared<const M>(std::move(value))})
    {
    }

    // Which kind of modifier this is (the same index for the same kind).
    std::size_t index() const { return value_.index(); }
    // The index of the kind `M` (held boxed or as it is).
    template <typename M> static constexpr std::size_t indexOf()
    {
        if constexpr (std::is_constructible_v<Value, BoxedModifier<M>>) {
            return alternative<BoxedModifier<M>>(static_cast<Value*>(nullptr));
        } else {
            return alternative<M>(static_cast<Value*>(nullptr));
        }
    }
    template <typename M> const M* as() const
    {
        if constexpr (std::is_constructible_v<Value, BoxedModifier<M>>) {
            const auto* boxed = std::get_if<BoxedModifier<M>>(&value_);
            return boxed ? boxed->value.get() : nullptr;
        } else {
            return std::get_if<M>(&value_);
        }
    }
    // Calls `visitor` with the modifier of whichever kind this is.
    template <typename Visitor> decltype(auto) visit(Visitor&& visitor) const
    {
        return std::visit(
            [&](const auto& m) -> decltype(auto) {
                if constexpr (isBoxed(static_cast<const std::decay_t<decltype(m)>*>(nullptr))) {
                    return visitor(*m.value);
                } else {
                    return visitor(m);
                }
            },
            value_);
    }

    // The operation's name, e.g. "frame", "padding", "onTapGesture".
    std::string name() const;
    std::vector<Argument> arguments() const;
    // "name(label: value, ...)".
    std::string description() const;
    // The views a modifier carries besides its content (background, overlay).
    std::vector<std::pair<std::string, View>> secondaryViews() const;

private:
    template <typename T, typename... Ts> static constexpr std::size_t alternative(std::variant<Ts...>*)
    {
        static_assert((std::is_same_v<T, Ts> || ...), "not a kind of modifier");
        constexpr bool same[] = {std::is_same_v<T, Ts>...};
        std::size_t index = 0;
        while (!same[index]) {
            ++index;
        }
        return index;
    }
    template <typename M> static constexpr bool isBoxed(const BoxedModifier<M>*) { return true; }
    static constexpr bool isBoxed(const void*) { return false; }

    Value value_;
};

} // namespace platform::ui
