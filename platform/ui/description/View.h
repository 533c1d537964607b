#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/ButtonRole.h"
#include "platform/ui/description/ErasedValue.h"
#include "platform/ui/description/Subscription.h"
#include "platform/ui/description/ViewId.h"
#include "platform/ui/graphics/Alignment.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/graphics/Gradient.h"
#include "platform/ui/graphics/Shape.h"

namespace platform::ui {

struct ViewNode;
class Modifier;
struct AlertButton;
struct ToolbarItem;
enum class TitleDisplayMode : std::uint8_t;
struct DragValue;
struct FocusableModifier;
class Namespace;
class Transition;
class Animation;
enum class MatchedGeometryProperties : std::uint8_t;
enum class ContentMode : std::uint8_t;
enum class TextAlignment : std::uint8_t;
enum class TruncationMode : std::uint8_t;
enum class AccessibilityChildBehavior : std::uint8_t;
enum class AccessibilityRole : std::uint8_t;
enum class AccessibilityActionKind : std::uint8_t;
enum class ContentSizeCategory : std::uint8_t;
enum class ColorScheme : std::uint8_t;

// The bounds of flexible frame; every bound is optional.
struct FrameBounds {
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> idealWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> idealHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
};

// A description of a piece of user interface: an immutable value, cheap to copy
// (copies share the description). Primitives (Text, Image, VStack, ...) are
// views; each modifier method returns a new view that wraps this one, so the
// order of the calls is the order of the wrapping: the first call is innermost.
class View {
public:
    // The empty view.
    View();
    // Colours, gradients and shapes are views that fill the space they are given.
    View(const Color& color);
    View(const LinearGradient& gradient);
    View(const RadialGradient& gradient);
    View(const Shape& shape);
    explicit View(std::shared_ptr<const ViewNode> node);

    const ViewNode& node() const { return *node_; }
    const std::shared_ptr<const ViewNode>& nodePointer() const { return node_; }

    // The description as an indented text tree of names and arguments, one line per
    // primitive or modifier, outermost first; children are indented by two spaces.
    std::string description() const;

    // Wraps this view in any modifier.
    View modifier(Modifier modifier) const;

    // Layout.
    View frame(
        std::optional<double> width, std::optional<double> height, Alignment alignment = Alignment::center()) const;
    View frame(const FrameBounds& bounds, Alignment alignment = Alignment::center()) const;
    View containerRelativeFrame(
        AxisSet axes, int count = 1, int span = 1, double spacing = 0, Alignment alignment = Alignment::center()) const;
    View padding(double length = 16) const;
    View padding(const EdgeInsets& insets) const;
    View padding(EdgeSet edges, double length = 16) const;
    View offset(double x, double y) const;
    View layoutPriority(double priority) const;
    View fixedSize(bool horizontal = true, bool vertical = true) const;
    View aspectRatio(std::optional<double> ratio, ContentMode contentMode) const;
    View zIndex(double value) const;
    View ignoresSafeArea(EdgeSet edges = EdgeSet::all()) const;

    // Drawing.
    View background(const View& content, Alignment alignment = Alignment::center()) const;
    View overlay(const View& content, Alignment alignment = Alignment::center()) const;
    View foregroundColor(std::optional<Color> color) const;
    View foregroundStyle(const LinearGradient& gradient) const;
    View font(std::optional<Font> font) const;
    View opacity(double opacity) const;
    View clipShape(const Shape& shape, bool evenOdd = false, bool antialiased = true) const;
    View cornerRadius(double radius, bool antialiased = true) const;
    View clipped(bool antialiased = false) const;
    View shadow(const Color& color, double radius, double x = 0, double y = 0) const;
    View blur(double radius, bool opaque = false) const;
    View rotationEffect(Angle angle, UnitPoint anchor = UnitPoint::center()) const;
    View scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
    View scaleEffect(double x, double y, UnitPoint anchor = UnitPoint::center()) const;
    View hidden() const;

    // Text in the subtree.
    View lineLimit(std::optional<int> limit) const;
    View multilineTextAlignment(TextAlignment alignment) const;
    View lineSpacing(double spacing) const;
    View minimumScaleFactor(double factor) const;
    View truncationMode(TruncationMode mode) const;

    // Identity and interaction.
    View id(ViewId id) const;
    View disabled(bool disabled = true) const;
    View contentShape(const Shape& shape) const;
    View allowsHitTesting(bool enabled) const;
    View onTapGesture(std::function<void()> action, int count = 1) const;
    View onLongPressGesture(std::function<void()> action, double minimumDuration = 0.5, double maximumDistance = 10,
        std::function<void(bool)> onPressingChanged = {}) const;
    // A tap that runs besides the gesture that wins (a button's own action, say).
    View simultaneousTapGesture(std::function<void()> action, int count = 1) const;
    View onPressGesture(std::function<void()> action, std::function<void(bool)> onPressingChanged = {}) const;
    View onDragGesture(std::function<void(const DragValue&)> onChanged,
        std::function<void(const DragValue&)> onEnded = {}, double minimumDistance = 10) const;
    View focusable(FocusableModifier handlers) const;
    View onAppear(std::function<void()> action) const;
    View onDisappear(std::function<void()> action) const;
    // A generic subscription: `connect` subscribes the sink to a source of values
    // (a publisher, a notification); `label` names it in the description.
    View onReceive(std::string label, SubscriptionHook connect, std::function<void(const std::any&)> action) const;

    // Motion: implicit animation of the changes inside, the transition used when the view is
    // inserted or removed, geometry shared with other views, and a reaction to a changed value.
    View animation(std::optional<Animation> animation) const;
    View transition(const Transition& transition) const;
    View matchedGeometryEffect(ViewId id, Namespace ns, MatchedGeometryProperties properties,
        UnitPoint anchor = UnitPoint::center(), bool isSource = true) const;
    View matchedGeometryEffect(ViewId id, Namespace ns) const;
    template <typename T>
    View onChange(
        const T& value, std::function<void(const T& oldValue, const T& newValue)> action, bool initial = false) const;

    // Presentations above the window while the binding holds true: a sheet (a panel from the
    // bottom over dimmed content), a full-screen cover, a popover hanging from this view, an
    // alert and a confirmation dialog. Inside, the environment's dismiss action (DismissKey)
    // sets the binding to false; `onDismiss` runs once each time the presentation goes away.
    // An alert or dialog closes when one of its buttons is tapped, then runs its action; without
    // buttons it has an "OK" button.
    View sheet(Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss = {}) const;
    View fullScreenCover(
        Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss = {}) const;
    View popover(Binding<bool> isPresented, std::function<View()> content, Edge arrowEdge = Edge::bottom,
        std::function<void()> onDismiss = {}) const;
    View alert(const View& title, Binding<bool> isPresented, std::vector<AlertButton> buttons,
        std::optional<View> message = std::nullopt) const;
    View confirmationDialog(const View& title, Binding<bool> isPresented, bool titleVisible,
        std::vector<AlertButton> buttons, std::optional<View> message = std::nullopt) const;
    // Presented while the item is there, with content made from it; dismissing clears the item.
    template <typename T>
    View sheet(Binding<std::optional<T>> item, std::function<View(const T&)> content,
        std::function<void()> onDismiss = {}) const
    {
        return sheet(presence(item), contentOf(item, std::move(content)), std::move(onDismiss));
    }
    template <typename T>
    View fullScreenCover(Binding<std::optional<T>> item, std::function<View(const T&)> content,
        std::function<void()> onDismiss = {}) const
    {
        return fullScreenCover(presence(item), contentOf(item, std::move(content)), std::move(onDismiss));
    }

    // What the page asks of the navigation bar of the stack it is shown in (Navigation.h).
    View navigationTitle(std::string title) const;
    View navigationBarTitleDisplayMode(TitleDisplayMode mode) const;
    View toolbar(std::vector<ToolbarItem> items) const;
    View navigationBarHidden(bool hidden = true) const;
    View navigationBarBackButtonHidden(bool hidden = true) const;

    // Environment and preferences, by key type (see keyInfo()).
    template <typename Key> View environment(typename Key::Value value) const;
    template <typename Key> View preference(typename Key::Value value) const;
    // A preference made from the view's frame in global coordinates, after layout.
    template <typename Key> View anchorPreference(std::function<typename Key::Value(const Rect& bounds)> make) const;
    template <typename Key> View onPreferenceChange(std::function<void(const typename Key::Value& value)> action) const;

    // Accessibility attributes (recorded; read by the accessibility tree).
    View accessibilityLabel(std::string label) const;
    View accessibilityHint(std::string hint) const;
    View accessibilityValue(std::string value) const;
    View accessibilityIdentifier(std::string identifier) const;
    View accessibilityAddTraits(std::string traits) const;
    View accessibilityRemoveTraits(std::string traits) const;
    View accessibilityHidden(bool hidden) const;
    View accessibilitySortPriority(double priority) const;
    View accessibilityElement(AccessibilityChildBehavior children) const;
    View accessibilityIgnoresInvertColors(bool ignores = true) const;
    View accessibilityShowsLargeContentViewer() const;
    View accessibilityRole(AccessibilityRole role) const;
    // An action the element offers an assistive technology; it runs on the main thread when
    // performed. The view becomes an element of its own (combining its content) when it is none.
    View accessibilityAction(AccessibilityActionKind kind, std::function<void()> action) const;

    // The reader's text size for the subtree: one size, or the environment's within a range.
    View dynamicTypeSize(ContentSizeCategory size) const;
    View dynamicTypeSize(ContentSizeCategory minimum, ContentSizeCategory maximum) const;
    // Asks the whole window to take a colour scheme (none: the host's own).
    View preferredColorScheme(std::optional<ColorScheme> scheme) const;
    // Hears the content offset of the scroll view this wraps whenever layout moved it.
    View onScrollOffsetChange(std::function<void(Point offset)> action) const;

private:
    // What the templates above make, with the value's type erased: the modifier's variant of
    // every kind stays out of this header.
    View onChangeOf(ErasedValue value, bool initial,
        std::function<void(const ErasedValue& oldValue, const ErasedValue& newValue)> action) const;
    View environmentOf(KeyInfo key, ErasedValue value) const;
    View preferenceOf(
        PreferenceOps ops, ErasedValue value, std::function<ErasedValue(const Rect& bounds)> anchored) const;
    View onPreferenceChangeOf(PreferenceOps ops, std::function<void(const ErasedValue&)> action) const;

    template <typename T> static Binding<bool> presence(Binding<std::optional<T>> item)
    {
        return Binding<bool>([item] { return item.get().has_value(); },
            [item](bool present) {
                if (!present) {
                    item.set(std::nullopt);
                }
            },
            item.changes());
    }
    template <typename T>
    static std::function<View()> contentOf(Binding<std::optional<T>> item, std::function<View(const T&)> content)
    {
        return [item, content] {
            auto value = item.get();
            return value && content ? content(*value) : View();
        };
    }

    std::shared_ptr<const ViewNode> node_;
};

// A button of an alert or a confirmation dialog: a tap closes the dialog, then runs its action.
struct AlertButton {
    View label;
    ButtonRole role = ButtonRole::none;
    std::function<void()> action;
};

template <typename T>
View View::onChange(
    const T& value, std::function<void(const T& oldValue, const T& newValue)> action, bool initial) const
{
    return onChangeOf(ErasedValue::make<T>(value), initial,
        [action = std::move(action)](const ErasedValue& oldValue, const ErasedValue& newValue) {
            if (action && oldValue.get<T>() && newValue.get<T>()) {
                action(*oldValue.get<T>(), *newValue.get<T>());
            }
        });
}

template <typename Key> View View::environment(typename Key::Value value) const
{
    return environmentOf(keyInfo<Key>(), ErasedValue::make<typename Key::Value>(std::move(value)));
}

template <typename Key> View View::preference(typename Key::Value value) const
{
    return preferenceOf(PreferenceOps::of<Key>(), ErasedValue::make<typename Key::Value>(std::move(value)), {});
}

template <typename Key> View View::anchorPreference(std::function<typename Key::Value(const Rect& bounds)> make) const
{
    return preferenceOf(PreferenceOps::of<Key>(), {},
        [make = std::move(make)](const Rect& bounds) { return ErasedValue::make<typename Key::Value>(make(bounds)); });
}

template <typename Key>
View View::onPreferenceChange(std::function<void(const typename Key::Value& value)> action) const
{
    return onPreferenceChangeOf(PreferenceOps::of<Key>(), [action = std::move(action)](const ErasedValue& v) {
        using V = typename Key::Value;
        action(v.get<V>() ? *v.get<V>() : Key::defaultValue());
    });
}

} // namespace platform::ui
