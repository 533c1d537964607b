#include "platform/gtk/WindowHostImpl.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"

namespace platform::gtk {

namespace {

bool samePlacement(const NativePlacement& a, const NativePlacement& b)
{
    return a.content == b.content && a.frame == b.frame && a.transform == b.transform && a.visible == b.visible
        && a.opacity == b.opacity;
}

} // namespace

void WindowHost::Impl::updatePlacements()
{
    auto next = nativePlacements(displayList, viewHost->size());
    bool same = next.size() == placements.size();
    for (std::size_t i = 0; same && i < next.size(); ++i) {
        same = samePlacement(next[i], placements[i]);
    }
    if (same) {
        return;
    }
    placements = std::move(next);
    if (allocating) {
        // Widgets cannot join or leave the canvas while GTK places it.
        if (!slotsPending) {
            slotsPending = true;
            std::weak_ptr<bool> weak = alive;
            DispatchQueue::main().async([this, weak] {
                if (weak.lock() && canvas) {
                    slotsPending = false;
                    syncSlots();
                }
            });
        }
        return;
    }
    syncSlots();
}

// Parents the widgets of the content now placed, in paint order, and takes
// away those of content that left.
void WindowHost::Impl::syncSlots()
{
    std::vector<Slot> next;
    for (const auto& placement : placements) {
        auto content = std::dynamic_pointer_cast<NativeWidgetContent>(placement.content);
        GtkWidget* widget = content ? content->widget() : nullptr;
        if (!widget) {
            continue;
        }
        auto found
            = std::find_if(slots.begin(), slots.end(), [&](const Slot& kept) { return kept.content == content; });
        Slot slot;
        if (found != slots.end()) {
            slot = std::move(*found);
            slots.erase(found);
        } else {
            slot.content = content;
            slot.slot = slotNew();
            if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
                // Shown by another window before: it moves here.
                slotSetChild(parent, nullptr);
            }
            slotSetChild(slot.slot, widget);
            gtk_widget_set_parent(slot.slot, canvas);
            bool input = content->takesInput();
            gtk_widget_set_can_target(slot.slot, input);
            gtk_widget_set_can_target(widget, input);
            if (options.hideCursor) {
                hideCursorOf(widget, slot);
            }
        }
        slot.placement = placement;
        gtk_widget_set_opacity(slot.slot, std::clamp(placement.opacity, 0.0, 1.0));
        next.push_back(std::move(slot));
    }
    for (auto& gone : slots) {
        slotSetChild(gone.slot, nullptr);
        gtk_widget_unparent(gone.slot);
    }
    slots = std::move(next);
    // Paint order: later content above earlier.
    GtkWidget* previous = nullptr;
    for (auto& slot : slots) {
        gtk_widget_insert_after(slot.slot, canvas, previous);
        previous = slot.slot;
    }
    gtk_widget_queue_allocate(canvas);
}

void WindowHost::Impl::hideCursorOf(GtkWidget* widget, Slot& slot)
{
    // Web pages set their own cursor on their widget; the kiosk shows none.
    gtk_widget_set_cursor(widget, blankCursor.get());
    slot.cursorWatch
        = SignalConnection(widget, "notify::cursor", G_CALLBACK(+[](GtkWidget* watched, GParamSpec*, Impl* self) {
              if (gtk_widget_get_cursor(watched) != self->blankCursor.get()) {
                  gtk_widget_set_cursor(watched, self->blankCursor.get());
              }
          }),
            this);
}

// Whether a slot's widget hides all of a canvas of this size: shown, at full opacity, painting
// all of itself opaque, and placed without rotation or skew over the whole canvas, inside its
// slot's clip.
bool WindowHost::Impl::hidesCanvas(const Slot& slot, int width, int height) const
{
    GtkWidget* child = slotChild(slot.slot);
    if (!child || !gtk_widget_is_drawable(slot.slot) || !gtk_widget_is_drawable(child)
        || gtk_widget_get_opacity(slot.slot) < 1 || gtk_widget_get_opacity(child) < 1
        || !slot.content->coversWidget()) {
        return false;
    }
    graphene_matrix_t toCanvas;
    double xx = 0, yx = 0, xy = 0, yy = 0, dx = 0, dy = 0;
    if (!gtk_widget_compute_transform(child, canvas, &toCanvas) || !graphene_matrix_is_2d(&toCanvas)
        || !graphene_matrix_to_2d(&toCanvas, &xx, &yx, &xy, &yy, &dx, &dy) || yx != 0 || xy != 0 || xx <= 0
        || yy <= 0) {
        return false;
    }
    const auto covers = [&](GtkWidget* widget) {
        graphene_rect_t bounds;
        return gtk_widget_compute_bounds(widget, canvas, &bounds) && bounds.origin.x <= 0 && bounds.origin.y <= 0
            && bounds.origin.x + bounds.size.width >= static_cast<float>(width)
            && bounds.origin.y + bounds.size.height >= static_cast<float>(height);
    };
    return covers(slot.slot) && covers(child);
}

} // namespace platform::gtk
