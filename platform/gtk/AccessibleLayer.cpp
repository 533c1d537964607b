#include "platform/gtk/AccessibleLayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/AssistiveTechnology.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/ui/host/ViewHost.h"

namespace platform::gtk {

struct AccessibleItem;

namespace {

using ui::AccessibilityActionKind;
using ui::AccessibilityNode;
using ui::AccessibilityRole;

// The tree is read at most this often after changes at rest, and while the views move frame
// after frame.
constexpr auto refreshInterval = std::chrono::milliseconds(100);
constexpr auto movingRefreshInterval = std::chrono::milliseconds(1000);

// The widget type that carries an element. GTK 4.8 reports a number value only for its range
// widgets and a text value only for its text widgets, so those elements take such a widget
// (never drawn, never targeted); every other element is a plain widget that holds its children.
enum class Carrier { element, range, text };

// The plain element widget (and the layer): it places its children at their elements' frames.
struct VitraneAccessible {
    GtkWidget parent;
    AccessibleItem* item;
};
struct VitraneAccessibleClass {
    GtkWidgetClass parent;
};

G_DEFINE_TYPE(VitraneAccessible, vitrane_accessible, GTK_TYPE_WIDGET)

VitraneAccessible* asAccessible(GtkWidget* widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, vitrane_accessible_get_type(), VitraneAccessible);
}

bool isAccessible(GtkWidget* widget)
{
    return G_TYPE_CHECK_INSTANCE_TYPE(widget, vitrane_accessible_get_type());
}

bool hasTrait(const AccessibilityNode& node, const char* trait)
{
    return std::find(node.traits.begin(), node.traits.end(), trait) != node.traits.end();
}

GtkAccessibleRole gtkRole(const AccessibilityNode& node)
{
    switch (node.role) {
    case AccessibilityRole::none:
    case AccessibilityRole::label:
    case AccessibilityRole::image:
        // A tappable text or picture is what its traits say.
        if (hasTrait(node, "isButton")) {
            return GTK_ACCESSIBLE_ROLE_BUTTON;
        }
        if (hasTrait(node, "isLink")) {
            return GTK_ACCESSIBLE_ROLE_LINK;
        }
        if (hasTrait(node, "isHeader")) {
            return GTK_ACCESSIBLE_ROLE_HEADING;
        }
        if (node.role == AccessibilityRole::label) {
            return GTK_ACCESSIBLE_ROLE_LABEL;
        }
        return node.role == AccessibilityRole::image || hasTrait(node, "isImage") ? GTK_ACCESSIBLE_ROLE_IMG
                                                                                  : GTK_ACCESSIBLE_ROLE_GENERIC;
    case AccessibilityRole::window:
    case AccessibilityRole::group:
        return GTK_ACCESSIBLE_ROLE_GROUP;
    case AccessibilityRole::heading:
        return GTK_ACCESSIBLE_ROLE_HEADING;
    case AccessibilityRole::button:
    case AccessibilityRole::menuButton:
        return GTK_ACCESSIBLE_ROLE_BUTTON;
    case AccessibilityRole::link:
        return GTK_ACCESSIBLE_ROLE_LINK;
    case AccessibilityRole::checkbox:
        return GTK_ACCESSIBLE_ROLE_CHECKBOX;
    case AccessibilityRole::switchControl:
        return GTK_ACCESSIBLE_ROLE_SWITCH;
    case AccessibilityRole::slider:
        return GTK_ACCESSIBLE_ROLE_SLIDER;
    case AccessibilityRole::spinButton:
        return GTK_ACCESSIBLE_ROLE_SPIN_BUTTON;
    case AccessibilityRole::textBox:
    case AccessibilityRole::secureTextBox:
        return GTK_ACCESSIBLE_ROLE_TEXT_BOX;
    case AccessibilityRole::comboBox:
        return GTK_ACCESSIBLE_ROLE_COMBO_BOX;
    case AccessibilityRole::progressBar:
        return GTK_ACCESSIBLE_ROLE_PROGRESS_BAR;
    case AccessibilityRole::dialog:
        // A sheet or cover drawn inside its window: GTK 4.8 leaves a widget of the dialog role out
        // of its parent's children on the accessibility bus, so a screen reader would never reach
        // what the sheet shows. It reads as a group of the window.
        return GTK_ACCESSIBLE_ROLE_GROUP;
    }
    return GTK_ACCESSIBLE_ROLE_GENERIC;
}

Carrier carrierOf(const AccessibilityNode& node)
{
    if (!node.children.empty()) {
        return Carrier::element;
    }
    switch (node.role) {
    case AccessibilityRole::slider:
    case AccessibilityRole::spinButton:
    case AccessibilityRole::progressBar:
        return Carrier::range;
    case AccessibilityRole::textBox:
        // A secure field stays a plain element: its text is never told.
        return Carrier::text;
    default:
        return Carrier::element;
    }
}

// Whether pressing the element means something: a control, something tappable, or an element
// with an activate action of its own.
bool pressable(const AccessibilityNode& node)
{
    switch (node.role) {
    case AccessibilityRole::button:
    case AccessibilityRole::link:
    case AccessibilityRole::menuButton:
    case AccessibilityRole::checkbox:
    case AccessibilityRole::switchControl:
    case AccessibilityRole::comboBox:
        return true;
    default:
        break;
    }
    return hasTrait(node, "isButton") || hasTrait(node, "isLink") || hasTrait(node, "isToggle")
        || std::any_of(node.actions.begin(), node.actions.end(),
            [](const ui::AccessibilityAction& a) { return a.kind == AccessibilityActionKind::activate; });
}

bool hasAction(const AccessibilityNode& node, AccessibilityActionKind kind)
{
    return std::any_of(
        node.actions.begin(), node.actions.end(), [&](const ui::AccessibilityAction& a) { return a.kind == kind; });
}

std::optional<double> number(const std::string& text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

void setText(GtkAccessible* accessible, GtkAccessibleProperty property, const std::string& text)
{
    if (text.empty()) {
        gtk_accessible_reset_property(accessible, property);
    } else {
        gtk_accessible_update_property(accessible, property, text.c_str(), -1);
    }
}

// The element's name: its label, or none. A label is always set, empty too: GTK names an element
// without one after its widget's type ("GtkLevelBar"), which a screen reader would read out.
void setLabel(GtkAccessible* accessible, const std::string& label)
{
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

// The actions an element offers, by their names on the accessibility bus ("element.press", ...).
struct ActionName {
    const char* name;
    std::optional<AccessibilityActionKind> kind; // none: press
};
constexpr ActionName actionNames[] = {
    {"press", std::nullopt},
    {"escape", AccessibilityActionKind::escape},
    {"magic-tap", AccessibilityActionKind::magicTap},
};

} // namespace

// The layer's record of one element and its widget.
struct AccessibleItem {
    AccessibleLayer::Impl* layer = nullptr;
    Carrier carrier = Carrier::element;
    GtkAccessibleRole role = GTK_ACCESSIBLE_ROLE_GENERIC;
    GObjectPtr<GtkWidget> widget;
    GObjectPtr<GSimpleActionGroup> actions;
    std::string identifier, label, hint, value;
    bool selected = false;
    bool canPress = false;
    std::vector<ui::AccessibilityAction> performs;
    ui::Rect frame;
    std::vector<std::unique_ptr<AccessibleItem>> children;

    AccessibleItem() = default;
    AccessibleItem(const AccessibleItem&) = delete;
    AccessibleItem& operator=(const AccessibleItem&) = delete;
    ~AccessibleItem();
};

struct AccessibleLayer::Impl {
    GtkWidget* canvas = nullptr;
    ui::ViewHost& host;
    AccessibleItem root; // the layer's own widget, covering the canvas
    guint refreshSource = 0;
    std::chrono::steady_clock::time_point refreshDue{}; // when the read `refreshSource` waits for runs
    // The window painted its first frame; until then, and while no assistive technology is
    // present, a refresh asked for waits (pending).
    bool painted = false;
    bool pending = false;
    std::shared_ptr<AssistiveTechnology> assistive;
    int assistiveListener = 0;
    std::chrono::steady_clock::time_point lastRefresh{};
    AccessibleItem* focused = nullptr;
    bool closing = false;
    std::function<void()> focusMoved;

    Impl(GtkWidget* c, ui::ViewHost& h, std::shared_ptr<AssistiveTechnology> a)
        : canvas(c)
        , host(h)
        , assistive(std::move(a))
    {
    }

    // Nothing reads the elements any more: their widgets go (GTK's focus back to the canvas when
    // one held it), and the next read waits for an assistive technology to come.
    void dropElements()
    {
        if (refreshSource) {
            g_source_remove(std::exchange(refreshSource, 0));
        }
        root.children.clear();
        pending = true;
    }

    std::unique_ptr<AccessibleItem> create(
        AccessibleItem& parent, const AccessibilityNode& node, Carrier carrier, GtkAccessibleRole role)
    {
        GType type = carrier == Carrier::range ? GTK_TYPE_LEVEL_BAR
            : carrier == Carrier::text         ? GTK_TYPE_INSCRIPTION
                                               : vitrane_accessible_get_type();
        auto item = std::make_unique<AccessibleItem>();
        item->layer = this;
        item->carrier = carrier;
        item->role = role;
        item->identifier = node.identifier;
        item->widget = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_new(type, "accessible-role", role, nullptr)));
        GtkWidget* widget = item->widget.get();
        if (isAccessible(widget)) {
            asAccessible(widget)->item = item.get();
        }
        gtk_widget_set_can_target(widget, FALSE);
        gtk_widget_set_focusable(widget, FALSE);
        // Without a label GTK names an element after its widget's name: none, not the type's.
        gtk_widget_set_name(widget, "");
        setLabel(GTK_ACCESSIBLE(widget), "");
        if (carrier == Carrier::range) {
            // Only the current value is known; the level bar's own bounds would mislead.
            gtk_accessible_reset_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_VALUE_MIN);
            gtk_accessible_reset_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_VALUE_MAX);
        }
        if (node.role == AccessibilityRole::menuButton) {
            gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_HAS_POPUP, TRUE, -1);
        }
        gtk_widget_set_parent(widget, parent.widget.get());
        return item;
    }

    // Tells GTK what changed in one element.
    void apply(AccessibleItem& item, const AccessibilityNode& node)
    {
        auto* accessible = GTK_ACCESSIBLE(item.widget.get());
        bool textChanged = false;
        if (item.hint != node.hint) {
            item.hint = node.hint;
            setText(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, item.hint);
        }
        if (item.value != node.value) {
            item.value = node.value;
            setText(accessible, GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT, item.value);
            if (item.carrier == Carrier::range) {
                if (auto n = number(item.value)) {
                    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_VALUE_NOW, *n, -1);
                } else {
                    gtk_accessible_reset_property(accessible, GTK_ACCESSIBLE_PROPERTY_VALUE_NOW);
                }
            } else if (item.carrier == Carrier::text) {
                // The inscription names itself after its text; the element's label is set again below.
                gtk_inscription_set_text(GTK_INSCRIPTION(item.widget.get()), item.value.c_str());
                textChanged = true;
            }
            if (item.role == GTK_ACCESSIBLE_ROLE_CHECKBOX || item.role == GTK_ACCESSIBLE_ROLE_SWITCH) {
                bool on = item.value == "1" || item.value == "true";
                gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_CHECKED,
                    on ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
            }
        }
        if (item.label != node.label || textChanged) {
            item.label = node.label;
            setLabel(accessible, item.label);
        }
        if (bool selected = hasTrait(node, "isSelected"); selected != item.selected) {
            item.selected = selected;
            gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, selected, -1);
        }
        item.identifier = node.identifier;
        item.performs = node.actions;
        item.canPress = pressable(node);
        offerActions(item, node);
        if (!(item.frame == node.frame)) {
            item.frame = node.frame;
            gtk_widget_queue_allocate(root.widget.get());
        }
    }

    void offerActions(AccessibleItem& item, const AccessibilityNode& node)
    {
        bool any = item.canPress || !node.actions.empty();
        if (!any && !item.actions) {
            return;
        }
        if (!item.actions) {
            item.actions = GObjectPtr<GSimpleActionGroup>::adopt(g_simple_action_group_new());
            for (const auto& name : actionNames) {
                GSimpleAction* action = g_simple_action_new(name.name, nullptr);
                g_signal_connect(action, "activate", G_CALLBACK(onAction), &item);
                g_action_map_add_action(G_ACTION_MAP(item.actions.get()), G_ACTION(action));
                g_object_unref(action);
            }
            gtk_widget_insert_action_group(item.widget.get(), "element", G_ACTION_GROUP(item.actions.get()));
        }
        for (const auto& name : actionNames) {
            bool enabled = name.kind ? hasAction(node, *name.kind) : item.canPress;
            auto* action = G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(item.actions.get()), name.name));
            if (g_action_get_enabled(G_ACTION(action)) != enabled) {
                g_simple_action_set_enabled(action, enabled);
            }
        }
    }

    static void onAction(GSimpleAction* action, GVariant*, AccessibleItem* item)
    {
        const char* name = g_action_get_name(G_ACTION(action));
        for (const auto& known : actionNames) {
            if (g_strcmp0(known.name, name) == 0) {
                item->layer->perform(*item, known.kind);
            }
        }
    }

    // Runs an element's action as the runtime would for an assistive technology. Pressing an
    // element without an activate action of its own taps the middle of its part on show, as a
    // finger would.
    void perform(const AccessibleItem& item, std::optional<AccessibilityActionKind> kind)
    {
        AccessibilityActionKind wanted = kind.value_or(AccessibilityActionKind::activate);
        for (const auto& action : item.performs) {
            if (action.kind == wanted && action.perform) {
                auto run = action.perform; // the item may be replaced while it runs
                run();
                return;
            }
        }
        if (kind || !item.canPress) {
            return;
        }
        ui::Size size = host.size();
        double left = std::max(item.frame.minX(), 0.0), top = std::max(item.frame.minY(), 0.0);
        double right = std::min(item.frame.maxX(), size.width), bottom = std::min(item.frame.maxY(), size.height);
        if (right <= left || bottom <= top) {
            return;
        }
        host.tap({(left + right) / 2, (top + bottom) / 2});
    }

    // Brings the children of `parent` in line with `nodes`: an element keeps its widget while it
    // keeps its kind and role, found by its identifier and label, else by its place.
    void sync(AccessibleItem& parent, const std::vector<AccessibilityNode>& nodes)
    {
        std::vector<std::unique_ptr<AccessibleItem>> old = std::move(parent.children);
        std::vector<std::unique_ptr<AccessibleItem>> next;
        next.reserve(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const AccessibilityNode& node = nodes[i];
            Carrier carrier = carrierOf(node);
            GtkAccessibleRole role = gtkRole(node);
            auto fits = [&](const std::unique_ptr<AccessibleItem>& o) {
                return o && o->carrier == carrier && o->role == role;
            };
            auto found = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<AccessibleItem>& o) {
                return fits(o) && o->identifier == node.identifier && o->label == node.label;
            });
            if (found == old.end() && i < old.size() && fits(old[i])) {
                found = old.begin() + static_cast<std::ptrdiff_t>(i);
            }
            std::unique_ptr<AccessibleItem> item
                = found != old.end() ? std::move(*found) : create(parent, node, carrier, role);
            apply(*item, node);
            if (carrier == Carrier::element) {
                sync(*item, node.children);
            }
            next.push_back(std::move(item));
        }
        old.clear(); // elements that went away take their widgets with them
        // The reading order is the order of the widgets.
        GtkWidget* previous = nullptr;
        for (auto& item : next) {
            if (gtk_widget_get_prev_sibling(item->widget.get()) != previous) {
                gtk_widget_insert_after(item->widget.get(), parent.widget.get(), previous);
            }
            previous = item->widget.get();
        }
        parent.children = std::move(next);
    }

    void refresh()
    {
        if (refreshSource) {
            g_source_remove(refreshSource);
            refreshSource = 0;
        }
        lastRefresh = std::chrono::steady_clock::now();
        AccessibilityNode tree = host.accessibilityTree();
        root.frame = tree.frame;
        sync(root, tree.children);
        updateFocus();
    }

    // The element that holds the runtime's keyboard focus: the smallest one without children
    // under the middle of the focused view.
    AccessibleItem* itemAt(ui::Point point, AccessibleItem& parent)
    {
        AccessibleItem* best = nullptr;
        for (auto& child : parent.children) {
            AccessibleItem* candidate = child->children.empty() ? (child->frame.contains(point) ? child.get() : nullptr)
                                                                : itemAt(point, *child);
            if (candidate
                && (!best
                    || candidate->frame.width() * candidate->frame.height()
                        < best->frame.width() * best->frame.height())) {
                best = candidate;
            }
        }
        return best;
    }

    // GTK's focus follows the runtime's to the element's widget (and back to the canvas), so
    // that an assistive technology reads the focused element. The focus is never taken from
    // something else in the window (a web page).
    void updateFocus()
    {
        AccessibleItem* target = nullptr;
        if (auto frame = host.focusedFrame()) {
            target = itemAt({frame->midX(), frame->midY()}, root);
        }
        GtkRoot* window = gtk_widget_get_root(canvas);
        GtkWidget* current = window ? gtk_root_get_focus(window) : nullptr;
        bool ours = !current || current == canvas || gtk_widget_is_ancestor(current, root.widget.get());
        bool moved = false;
        if (focused && focused != target) {
            if (current == focused->widget.get()) {
                gtk_widget_grab_focus(canvas);
                moved = true;
            }
            gtk_widget_set_focusable(focused->widget.get(), FALSE);
        }
        focused = target;
        if (target && ours && current != target->widget.get()) {
            gtk_widget_set_focusable(target->widget.get(), TRUE);
            moved = gtk_widget_grab_focus(target->widget.get()) || moved;
        }
        if (moved && focusMoved) {
            auto told = focusMoved;
            told();
        }
    }

    // An element's widget is going away.
    void forget(AccessibleItem& item)
    {
        if (focused != &item) {
            return;
        }
        focused = nullptr;
        if (!closing && gtk_widget_has_focus(item.widget.get())) {
            gtk_widget_grab_focus(canvas);
            if (focusMoved) {
                auto told = focusMoved;
                told();
            }
        }
    }

    static gboolean onRefresh(gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        self->refreshSource = 0;
        self->refresh();
        return G_SOURCE_REMOVE;
    }

    // Places the children of an element widget (or of the layer) at their frames.
    static void place(AccessibleItem& parent)
    {
        for (auto& child : parent.children) {
            GtkWidget* widget = child->widget.get();
            int minWidth = 0, minHeight = 0;
            gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, nullptr, nullptr, nullptr);
            gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, &minHeight, nullptr, nullptr, nullptr);
            int width = std::max(minWidth, static_cast<int>(std::lround(std::max(child->frame.width(), 0.0))));
            int height = std::max(minHeight, static_cast<int>(std::lround(std::max(child->frame.height(), 0.0))));
            graphene_point_t offset = GRAPHENE_POINT_INIT(static_cast<float>(child->frame.minX() - parent.frame.minX()),
                static_cast<float>(child->frame.minY() - parent.frame.minY()));
            gtk_widget_allocate(widget, width, height, -1, gsk_transform_translate(nullptr, &offset));
        }
    }
};

AccessibleItem::~AccessibleItem()
{
    if (layer) {
        layer->forget(*this);
    }
    if (actions) {
        for (const auto& name : actionNames) {
            g_signal_handlers_disconnect_by_data(
                g_action_map_lookup_action(G_ACTION_MAP(actions.get()), name.name), this);
        }
    }
    children.clear();
    if (widget) {
        if (isAccessible(widget.get())) {
            asAccessible(widget.get())->item = nullptr;
        }
        if (gtk_widget_get_parent(widget.get())) {
            gtk_widget_unparent(widget.get());
        }
    }
}

namespace {

void accessibleSizeAllocate(GtkWidget* widget, int, int, int)
{
    if (AccessibleItem* item = asAccessible(widget)->item) {
        AccessibleLayer::Impl::place(*item);
    }
}

// Elements ask for no room: the layer gives each its frame.
void accessibleMeasure(
    GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline, int* naturalBaseline)
{
    *minimum = 0;
    *natural = 0;
    *minimumBaseline = -1;
    *naturalBaseline = -1;
}

void vitrane_accessible_class_init(VitraneAccessibleClass* cls)
{
    GTK_WIDGET_CLASS(cls)->size_allocate = accessibleSizeAllocate;
    GTK_WIDGET_CLASS(cls)->measure = accessibleMeasure;
}

void vitrane_accessible_init(VitraneAccessible* accessible)
{
    accessible->item = nullptr;
}

} // namespace

AccessibleLayer::AccessibleLayer(GtkWidget* canvas, ui::ViewHost& host, std::shared_ptr<AssistiveTechnology> assistive)
    : impl_(std::make_unique<Impl>(canvas, host, std::move(assistive)))
{
    AccessibleItem& root = impl_->root;
    root.widget = GObjectPtr<GtkWidget>::adopt(
        GTK_WIDGET(g_object_new(vitrane_accessible_get_type(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr)));
    asAccessible(root.widget.get())->item = &root;
    // The layer's own element has no label: no name either, not its type's.
    gtk_widget_set_name(root.widget.get(), "");
    setLabel(GTK_ACCESSIBLE(root.widget.get()), "");
    gtk_widget_set_can_target(root.widget.get(), FALSE);
    gtk_widget_set_focusable(root.widget.get(), FALSE);
    gtk_widget_set_parent(root.widget.get(), canvas);
    impl_->assistiveListener = impl_->assistive->addListener([this] {
        if (!impl_->assistive->present()) {
            impl_->dropElements();
        } else if (std::exchange(impl_->pending, false)) {
            setNeedsUpdate();
        }
    });
    setNeedsUpdate();
}

AccessibleLayer::~AccessibleLayer()
{
    impl_->closing = true;
    impl_->assistive->removeListener(impl_->assistiveListener);
    if (impl_->refreshSource) {
        g_source_remove(impl_->refreshSource);
    }
    impl_->root.children.clear();
    impl_->root.layer = nullptr;
}

void AccessibleLayer::setNeedsUpdate(Pace pace)
{
    if (!impl_->painted || !impl_->assistive->present()) {
        impl_->pending = true;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const auto interval = pace == Pace::moving ? movingRefreshInterval : refreshInterval;
    const auto since = now - impl_->lastRefresh;
    const auto wait = since >= interval ? std::chrono::milliseconds(0)
                                        : std::chrono::duration_cast<std::chrono::milliseconds>(interval - since);
    if (impl_->refreshSource) {
        if (impl_->refreshDue <= now + wait) {
            return; // a read already comes sooner
        }
        g_source_remove(std::exchange(impl_->refreshSource, 0));
    }
    impl_->refreshDue = now + wait;
    // After drawing: what a screen reader reads may wait for what the screen shows.
    impl_->refreshSource = g_timeout_add_full(
        G_PRIORITY_DEFAULT_IDLE, static_cast<guint>(wait.count()), &Impl::onRefresh, impl_.get(), nullptr);
}

void AccessibleLayer::viewsRested()
{
    if (impl_->refreshSource) {
        setNeedsUpdate(Pace::resting);
    }
}

void AccessibleLayer::framePainted()
{
    if (impl_->painted) {
        return;
    }
    impl_->painted = true;
    if (std::exchange(impl_->pending, false)) {
        // Read a tenth of a second after the first frame, as between later reads: the frames
        // right after the first (the page settling) go first.
        impl_->lastRefresh = std::chrono::steady_clock::now();
        setNeedsUpdate();
    }
}

void AccessibleLayer::allocate(int width, int height)
{
    GtkWidget* layer = impl_->root.widget.get();
    int minimum = 0;
    gtk_widget_measure(layer, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, nullptr, nullptr, nullptr);
    gtk_widget_measure(layer, GTK_ORIENTATION_VERTICAL, -1, &minimum, nullptr, nullptr, nullptr);
    gtk_widget_allocate(layer, width, height, -1, nullptr);
}

void AccessibleLayer::setFocusMoved(std::function<void()> focusMoved)
{
    impl_->focusMoved = std::move(focusMoved);
}

} // namespace platform::gtk
