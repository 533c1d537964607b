#pragma once

// The widget types of the window host. Internal: sources only.

#include <gtk/gtk.h>

namespace platform::gtk {

// What a canvas asks of its owner; the canvas draws and places nothing itself.
class CanvasDelegate {
public:
    // Draws the canvas: its content, then its children (gtk_widget_snapshot_child).
    virtual void canvasSnapshot(GtkSnapshot* snapshot, int width, int height) = 0;
    // Places the children (gtk_widget_allocate) in a canvas of this size.
    virtual void canvasAllocate(int width, int height) = 0;

protected:
    ~CanvasDelegate() = default;
};

// A widget that fills its window and leaves drawing and placing to a delegate.
GtkWidget* canvasNew(CanvasDelegate* delegate);
// The delegate is going away: the canvas draws and places nothing from now on.
void canvasForgetDelegate(GtkWidget* canvas);

// A slot holds one native widget: the slot covers the visible part of the
// content and clips drawing and input to it; the child inside is placed at its
// frame by a transform relative to the slot.
GtkWidget* slotNew();
void slotSetChild(GtkWidget* slot, GtkWidget* child);
GtkWidget* slotChild(GtkWidget* slot);
// The child's size and where it goes in the slot; takes `transform`.
void slotPlaceChild(GtkWidget* slot, int width, int height, GskTransform* transform);

// A placement frame fills a window that the windowing system sizes itself (a Wayland compositor's
// full-screen window) and holds the canvas at the content's size: at `x`, `y` when the frame has
// the screen's size (the window fills the screen, whose corner is the frame's), else at its own
// corner. It paints `background` beneath the canvas alone and nothing elsewhere, clips to itself,
// limits the window's input to the canvas's part of it (a tap elsewhere goes to what lies beneath),
// and asks for no size of its own.
GtkWidget* placementFrameNew();
void placementFrameSetChild(GtkWidget* frame, GtkWidget* child);
void placementFrameSetPlace(GtkWidget* frame, int x, int y, int width, int height, int screenWidth, int screenHeight,
    const GdkRGBA& background);

} // namespace platform::gtk
