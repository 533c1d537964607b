#include "platform/gtk/WindowHostImpl.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace platform::gtk {

namespace {

// The observer of every window without one of its own (main thread).
std::function<void(const InputEvent&)>& applicationInputObserver()
{
    static std::function<void(const InputEvent&)> observer;
    return observer;
}

} // namespace

bool WindowHost::Impl::pickedCanvas(double x, double y) const
{
    return gtk_widget_pick(canvas, x, y, GTK_PICK_DEFAULT) == canvas;
}

void WindowHost::Impl::onDragBegin(GtkGestureDrag* gesture, double x, double y, Impl* self)
{
    // A press on a web page belongs to the page.
    if (!self->pickedCanvas(x, y)) {
        gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
        return;
    }
    gtk_widget_grab_focus(self->canvas);
    self->dragging = true;
    self->dragStart = {x, y};
    self->viewHost->pointerDown(self->dragStart);
}

// A click of the secondary button goes to the views (a context menu); a web page keeps its own.
void WindowHost::Impl::onSecondaryPressed(GtkGestureClick* gesture, int, double x, double y, Impl* self)
{
    if (!self->pickedCanvas(x, y)) {
        gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
        return;
    }
    gtk_widget_grab_focus(self->canvas);
    self->viewHost->secondaryClick({x, y});
}

gboolean WindowHost::Impl::onQueryTooltip(
    GtkWidget*, int x, int y, gboolean keyboardMode, GtkTooltip* tooltip, Impl* self)
{
    if (keyboardMode) {
        return FALSE;
    }
    const auto text = ui::tooltipAt(*self->tooltips, {static_cast<double>(x), static_cast<double>(y)});
    if (!text) {
        return FALSE;
    }
    gtk_tooltip_set_text(tooltip, text->c_str());
    return TRUE;
}

// When the windowing system says the event being handled happened: a flick's speed comes from
// these stamps, not from when the events are handled.
std::optional<double> WindowHost::Impl::eventSeconds(GtkGestureDrag* gesture)
{
    const guint32 time = gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(gesture));
    return time ? std::optional<double>(time / 1000.0) : std::nullopt;
}

void WindowHost::Impl::onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, Impl* self)
{
    if (self->dragging) {
        self->viewHost->pointerMove({self->dragStart.x + dx, self->dragStart.y + dy}, eventSeconds(gesture));
    }
}

void WindowHost::Impl::onDragEnd(GtkGestureDrag* gesture, double dx, double dy, Impl* self)
{
    if (self->dragging) {
        self->dragging = false;
        self->viewHost->pointerUp({self->dragStart.x + dx, self->dragStart.y + dy}, eventSeconds(gesture));
    }
}

void WindowHost::Impl::onGestureCancel(GtkGesture*, GdkEventSequence*, Impl* self)
{
    if (self->dragging) {
        self->dragging = false;
        self->viewHost->pointerCancel();
    }
}

void WindowHost::Impl::onMotion(GtkEventControllerMotion*, double x, double y, Impl* self)
{
    self->lastPointer = {x, y};
}

// A wheel turns in notches, which the views glide through; a touchpad's deltas are points the
// content follows, and its fingers' speed when they leave lets the content coast on.
gboolean WindowHost::Impl::onScroll(GtkEventControllerScroll* controller, double dx, double dy, Impl* self)
{
    if (gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL) {
        return self->viewHost->wheel(self->lastPointer, dx, dy);
    }
    return self->viewHost->scroll(self->lastPointer, dx, dy);
}

void WindowHost::Impl::onScrollDecelerate(GtkEventControllerScroll*, double vx, double vy, Impl* self)
{
    self->viewHost->fling(self->lastPointer, vx, vy);
}

// Keys go to the views first (the focused field or slider, Tab, Escape for a presentation);
// the window's handler hears only what they left. The release of a key the views took is
// theirs too, so that the handler never sees half a keystroke.
bool WindowHost::Impl::key(unsigned keyval, unsigned keycode, GdkModifierType state, bool pressed)
{
    const char* symbol = gdk_keyval_name(keyval);
    std::string name = symbol ? symbol : "";
    bool shift = (state & GDK_SHIFT_MASK) != 0;
    bool control = (state & GDK_CONTROL_MASK) != 0;
    if (pressed) {
        auto alive = this->alive;
        bool used = viewHost->keyDown(ui::KeyStroke{name, shift, control});
        if (!*alive) {
            return true;
        }
        if (used) {
            noteUsedByViews(keycode);
            placeInputMethod();
            return true;
        }
    } else if (auto it = std::find(keysUsedByViews.begin(), keysUsedByViews.end(), keycode);
               it != keysUsedByViews.end()) {
        keysUsedByViews.erase(it);
        return true;
    }
    if (keyHandler) {
        KeyEvent event;
        event.keyval = keyval;
        event.keycode = keycode;
        event.name = name;
        event.pressed = pressed;
        event.shift = shift;
        event.control = control;
        event.alt = (state & GDK_ALT_MASK) != 0;
        auto alive = this->alive;
        auto handler = keyHandler;
        if (handler(event) || !*alive) {
            return true;
        }
    }
    // A window with a close button closes on Escape and Ctrl+W by itself, as its close button
    // would: a kiosk display may have no window manager to ask.
    bool closeKey = name == "Escape" || (control && (keyval == GDK_KEY_w || keyval == GDK_KEY_W));
    if (pressed && closeKey && options.decorated && options.closable && window) {
        gtk_window_close(window);
        return true;
    }
    return false;
}

// A held key repeats its press but is released once.
void WindowHost::Impl::noteUsedByViews(unsigned keycode)
{
    if (std::find(keysUsedByViews.begin(), keysUsedByViews.end(), keycode) == keysUsedByViews.end()) {
        keysUsedByViews.push_back(keycode);
    }
}

// Tells the input method where the caret is, so that a candidate window opens beside it.
void WindowHost::Impl::placeInputMethod()
{
    if (auto frame = viewHost->focusedFrame()) {
        GdkRectangle area{static_cast<int>(frame->minX()), static_cast<int>(frame->minY()),
            static_cast<int>(std::ceil(frame->width())), static_cast<int>(std::ceil(frame->height()))};
        gtk_im_context_set_cursor_location(inputMethod.get(), &area);
    }
}

gboolean WindowHost::Impl::onKeyPressed(
    GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, Impl* self)
{
    return self->key(keyval, keycode, state, true);
}

void WindowHost::Impl::onKeyReleased(
    GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state, Impl* self)
{
    self->key(keyval, keycode, state, false);
}

// Committed text (a typed character, a composed one, a word from an input method) goes to
// the focused view first, like keys.
void WindowHost::Impl::onCommit(GtkIMContext*, const char* text, Impl* self)
{
    if (!text || !*text) {
        return;
    }
    auto alive = self->alive;
    if (self->viewHost->insertText(text)) {
        // Text typed straight from a key: its release belongs to the views as well.
        if (!*alive) {
            return;
        }
        GdkEvent* event = gtk_event_controller_get_current_event(self->keyController);
        if (event && gdk_event_get_event_type(event) == GDK_KEY_PRESS) {
            self->noteUsedByViews(gdk_key_event_get_keycode(event));
        }
        self->placeInputMethod();
        return;
    }
    if (!*alive) {
        return;
    }
    if (self->textHandler) {
        auto handler = self->textHandler;
        handler(text);
    }
}

void WindowHost::Impl::onFocusEnter(GtkEventControllerFocus*, Impl* self)
{
    gtk_im_context_focus_in(self->inputMethod.get());
}

void WindowHost::Impl::onFocusLeave(GtkEventControllerFocus*, Impl* self)
{
    // Keys held now are released elsewhere.
    self->keysUsedByViews.clear();
    gtk_im_context_focus_out(self->inputMethod.get());
}

void WindowHost::Impl::addController(GtkEventController* controller)
{
    gtk_widget_add_controller(canvas, controller);
}

void WindowHost::Impl::setUpInput()
{
    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    connect(drag, "drag-begin", G_CALLBACK(onDragBegin));
    connect(drag, "drag-update", G_CALLBACK(onDragUpdate));
    connect(drag, "drag-end", G_CALLBACK(onDragEnd));
    connect(drag, "cancel", G_CALLBACK(onGestureCancel));
    addController(GTK_EVENT_CONTROLLER(drag));

    GtkGesture* secondary = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
    connect(secondary, "pressed", G_CALLBACK(onSecondaryPressed));
    addController(GTK_EVENT_CONTROLLER(secondary));

    gtk_widget_set_has_tooltip(canvas, TRUE);
    connect(canvas, "query-tooltip", G_CALLBACK(onQueryTooltip));

    GtkEventController* motion = gtk_event_controller_motion_new();
    connect(motion, "motion", G_CALLBACK(onMotion));
    connect(motion, "enter", G_CALLBACK(onMotion));
    addController(motion);

    GtkEventController* scroll = gtk_event_controller_scroll_new(static_cast<GtkEventControllerScrollFlags>(
        GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_KINETIC));
    connect(scroll, "scroll", G_CALLBACK(onScroll));
    connect(scroll, "decelerate", G_CALLBACK(onScrollDecelerate));
    addController(scroll);

    inputMethod = GObjectPtr<GtkIMContext>::adopt(gtk_im_multicontext_new());
    gtk_im_context_set_client_widget(inputMethod.get(), canvas);
    connect(inputMethod.get(), "commit", G_CALLBACK(onCommit));
    GtkEventController* keys = gtk_event_controller_key_new();
    keyController = keys;
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), inputMethod.get());
    connect(keys, "key-pressed", G_CALLBACK(onKeyPressed));
    connect(keys, "key-released", G_CALLBACK(onKeyReleased));
    addController(keys);

    GtkEventController* focus = gtk_event_controller_focus_new();
    connect(focus, "enter", G_CALLBACK(onFocusEnter));
    connect(focus, "leave", G_CALLBACK(onFocusLeave));
    addController(focus);
}

std::optional<InputEventKind> WindowHost::Impl::kindOf(GdkEvent* event)
{
    switch (gdk_event_get_event_type(event)) {
    case GDK_MOTION_NOTIFY:
        return InputEventKind::pointerMotion;
    case GDK_BUTTON_PRESS:
        return InputEventKind::buttonPress;
    case GDK_BUTTON_RELEASE:
        return InputEventKind::buttonRelease;
    case GDK_KEY_PRESS:
        return gdk_key_event_is_modifier(event) ? InputEventKind::modifierChange : InputEventKind::keyPress;
    case GDK_KEY_RELEASE:
        return gdk_key_event_is_modifier(event) ? InputEventKind::modifierChange : InputEventKind::keyRelease;
    case GDK_SCROLL:
        return InputEventKind::scroll;
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
    case GDK_TOUCHPAD_HOLD:
        return InputEventKind::gesture;
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
        return InputEventKind::touch;
    case GDK_ENTER_NOTIFY:
        return InputEventKind::pointerEnter;
    case GDK_LEAVE_NOTIFY:
        return InputEventKind::pointerLeave;
    default:
        return std::nullopt;
    }
}

gboolean WindowHost::Impl::onAnyEvent(GtkEventControllerLegacy*, GdkEvent* event, Impl* self)
{
    auto observer = self->inputObserver ? self->inputObserver : applicationInputObserver();
    if (observer) {
        if (auto kind = kindOf(event)) {
            InputEvent input{*kind};
            double eventX = 0, eventY = 0;
            if (gdk_event_get_position(event, &eventX, &eventY)) {
                input.position = ui::Point{eventX, eventY};
            }
            observer(input);
        }
    }
    return GDK_EVENT_PROPAGATE;
}

void WindowHost::setInputObserver(std::function<void(const InputEvent&)> observer)
{
    impl_->inputObserver = std::move(observer);
}

void WindowHost::setApplicationInputObserver(std::function<void(const InputEvent&)> observer)
{
    applicationInputObserver() = std::move(observer);
}

} // namespace platform::gtk
