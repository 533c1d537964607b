#include "platform/gtk/CanvasWidget.h"

#include <algorithm>
#include <cmath>

namespace platform::gtk {
namespace {

// The canvas ------------------------------------------------------------------

struct VitraneCanvas {
    GtkWidget parent;
    CanvasDelegate* delegate;
};
struct VitraneCanvasClass {
    GtkWidgetClass parent;
};

G_DEFINE_TYPE(VitraneCanvas, vitrane_canvas, GTK_TYPE_WIDGET)

VitraneCanvas* asCanvas(GtkWidget* widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, vitrane_canvas_get_type(), VitraneCanvas);
}

void canvasSnapshot(GtkWidget* widget, GtkSnapshot* snapshot)
{
    if (auto* delegate = asCanvas(widget)->delegate) {
        delegate->canvasSnapshot(snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    }
}

void canvasSizeAllocate(GtkWidget* widget, int width, int height, int)
{
    if (auto* delegate = asCanvas(widget)->delegate) {
        delegate->canvasAllocate(width, height);
    }
}

void unparentChildren(GtkWidget* widget)
{
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) {
        gtk_widget_unparent(child);
    }
}

void canvasDispose(GObject* object)
{
    asCanvas(GTK_WIDGET(object))->delegate = nullptr;
    unparentChildren(GTK_WIDGET(object));
    G_OBJECT_CLASS(vitrane_canvas_parent_class)->dispose(object);
}

void vitrane_canvas_class_init(VitraneCanvasClass* cls)
{
    G_OBJECT_CLASS(cls)->dispose = canvasDispose;
    GTK_WIDGET_CLASS(cls)->snapshot = canvasSnapshot;
    GTK_WIDGET_CLASS(cls)->size_allocate = canvasSizeAllocate;
}

void vitrane_canvas_init(VitraneCanvas* canvas)
{
    canvas->delegate = nullptr;
    gtk_widget_set_focusable(GTK_WIDGET(canvas), TRUE);
    gtk_widget_set_hexpand(GTK_WIDGET(canvas), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(canvas), TRUE);
}

// The slot --------------------------------------------------------------------

struct VitraneSlot {
    GtkWidget parent;
    int childWidth;
    int childHeight;
    GskTransform* childTransform;
};
struct VitraneSlotClass {
    GtkWidgetClass parent;
};

G_DEFINE_TYPE(VitraneSlot, vitrane_slot, GTK_TYPE_WIDGET)

VitraneSlot* asSlot(GtkWidget* widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, vitrane_slot_get_type(), VitraneSlot);
}

void slotSizeAllocate(GtkWidget* widget, int, int, int)
{
    VitraneSlot* slot = asSlot(widget);
    if (GtkWidget* child = gtk_widget_get_first_child(widget)) {
        gtk_widget_allocate(child, slot->childWidth, slot->childHeight, -1,
            slot->childTransform ? gsk_transform_ref(slot->childTransform) : nullptr);
    }
}

// The slot asks for nothing: its owner gives it its size.
void slotMeasure(
    GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimumBaseline, int* naturalBaseline)
{
    *minimum = 0;
    *natural = 0;
    *minimumBaseline = -1;
    *naturalBaseline = -1;
}

void slotDispose(GObject* object)
{
    unparentChildren(GTK_WIDGET(object));
    G_OBJECT_CLASS(vitrane_slot_parent_class)->dispose(object);
}

void slotFinalize(GObject* object)
{
    VitraneSlot* slot = asSlot(GTK_WIDGET(object));
    if (slot->childTransform) {
        gsk_transform_unref(slot->childTransform);
    }
    G_OBJECT_CLASS(vitrane_slot_parent_class)->finalize(object);
}

void vitrane_slot_class_init(VitraneSlotClass* cls)
{
    G_OBJECT_CLASS(cls)->dispose = slotDispose;
    G_OBJECT_CLASS(cls)->finalize = slotFinalize;
    GTK_WIDGET_CLASS(cls)->size_allocate = slotSizeAllocate;
    GTK_WIDGET_CLASS(cls)->measure = slotMeasure;
}

void vitrane_slot_init(VitraneSlot* slot)
{
    slot->childWidth = 0;
    slot->childHeight = 0;
    slot->childTransform = nullptr;
    // Clipped drawing and clipped input: the part of a web page scrolled out
    // of its scroll view neither shows nor takes clicks.
    gtk_widget_set_overflow(GTK_WIDGET(slot), GTK_OVERFLOW_HIDDEN);
}

// The placement frame ---------------------------------------------------------

struct VitranePlacementFrame {
    GtkWidget parent;
    int x;
    int y;
    int width;
    int height;
    int screenWidth;
    int screenHeight;
    GdkRGBA background;
};
struct VitranePlacementFrameClass {
    GtkWidgetClass parent;
};

G_DEFINE_TYPE(VitranePlacementFrame, vitrane_placement_frame, GTK_TYPE_WIDGET)

VitranePlacementFrame* asPlacementFrame(GtkWidget* widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, vitrane_placement_frame_get_type(), VitranePlacementFrame);
}

// Where the child goes in a frame of this size.
graphene_point_t placementFrameChildOrigin(const VitranePlacementFrame* frame, int width, int height)
{
    if (width == frame->screenWidth && height == frame->screenHeight) {
        return GRAPHENE_POINT_INIT(static_cast<float>(frame->x), static_cast<float>(frame->y));
    }
    return GRAPHENE_POINT_INIT(0, 0);
}

// Input reaches the window where the content is, nothing of it elsewhere: the windowing system
// hands a tap on the clear rest of the surface to what lies beneath, as a screen does around a
// window placed there.
void placementFrameTakeInputAt(GtkWidget* widget, graphene_point_t origin, int width, int height)
{
    const VitranePlacementFrame* frame = asPlacementFrame(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface) {
        return;
    }
    double surfaceX = 0, surfaceY = 0;
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    graphene_point_t inNative = origin;
    graphene_point_t zero = GRAPHENE_POINT_INIT(0, 0);
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &zero, &inNative)) {
        inNative = zero;
    }
    // The content cut at the frame's edges, as the frame clips it.
    const int left = std::max(0, static_cast<int>(origin.x)), top = std::max(0, static_cast<int>(origin.y));
    const int right = std::min(width, static_cast<int>(origin.x) + frame->width);
    const int bottom = std::min(height, static_cast<int>(origin.y) + frame->height);
    const cairo_rectangle_int_t content{static_cast<int>(std::lround(surfaceX + inNative.x)) + left,
        static_cast<int>(std::lround(surfaceY + inNative.y)) + top, std::max(0, right - left),
        std::max(0, bottom - top)};
    cairo_region_t* region = cairo_region_create_rectangle(&content);
    gdk_surface_set_input_region(surface, region);
    cairo_region_destroy(region);
}

void placementFrameSizeAllocate(GtkWidget* widget, int width, int height, int)
{
    VitranePlacementFrame* frame = asPlacementFrame(widget);
    if (GtkWidget* child = gtk_widget_get_first_child(widget)) {
        // Measured first, as the toolkit wants of every widget it allocates.
        int minimum = 0, natural = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
        graphene_point_t origin = placementFrameChildOrigin(frame, width, height);
        gtk_widget_allocate(child, frame->width, frame->height, -1, gsk_transform_translate(nullptr, &origin));
        placementFrameTakeInputAt(widget, origin, width, height);
    }
}

void placementFrameSnapshot(GtkWidget* widget, GtkSnapshot* snapshot)
{
    VitranePlacementFrame* frame = asPlacementFrame(widget);
    GtkWidget* child = gtk_widget_get_first_child(widget);
    if (!child) {
        return;
    }
    if (frame->background.alpha > 0) {
        const graphene_point_t origin
            = placementFrameChildOrigin(frame, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
        graphene_rect_t bounds = GRAPHENE_RECT_INIT(
            origin.x, origin.y, static_cast<float>(frame->width), static_cast<float>(frame->height));
        gtk_snapshot_append_color(snapshot, &frame->background, &bounds);
    }
    gtk_widget_snapshot_child(widget, child, snapshot);
}

void placementFrameDispose(GObject* object)
{
    unparentChildren(GTK_WIDGET(object));
    G_OBJECT_CLASS(vitrane_placement_frame_parent_class)->dispose(object);
}

void vitrane_placement_frame_class_init(VitranePlacementFrameClass* cls)
{
    G_OBJECT_CLASS(cls)->dispose = placementFrameDispose;
    GTK_WIDGET_CLASS(cls)->size_allocate = placementFrameSizeAllocate;
    GTK_WIDGET_CLASS(cls)->snapshot = placementFrameSnapshot;
    // The windowing system gives the window its size.
    GTK_WIDGET_CLASS(cls)->measure = slotMeasure;
}

void vitrane_placement_frame_init(VitranePlacementFrame* frame)
{
    frame->x = 0;
    frame->y = 0;
    frame->width = 0;
    frame->height = 0;
    frame->screenWidth = 0;
    frame->screenHeight = 0;
    frame->background = GdkRGBA{0, 0, 0, 0};
    // A content reaching beyond the screen's edges is cut there, as a screen cuts a window.
    gtk_widget_set_overflow(GTK_WIDGET(frame), GTK_OVERFLOW_HIDDEN);
}

} // namespace

GtkWidget* canvasNew(CanvasDelegate* delegate)
{
    GtkWidget* widget = GTK_WIDGET(g_object_new(vitrane_canvas_get_type(), nullptr));
    asCanvas(widget)->delegate = delegate;
    return widget;
}

void canvasForgetDelegate(GtkWidget* canvas)
{
    asCanvas(canvas)->delegate = nullptr;
}

GtkWidget* slotNew()
{
    return GTK_WIDGET(g_object_new(vitrane_slot_get_type(), nullptr));
}

void slotSetChild(GtkWidget* slot, GtkWidget* child)
{
    unparentChildren(slot);
    if (child) {
        gtk_widget_set_parent(child, slot);
    }
}

GtkWidget* slotChild(GtkWidget* slot)
{
    return gtk_widget_get_first_child(slot);
}

void slotPlaceChild(GtkWidget* slotWidget, int width, int height, GskTransform* transform)
{
    VitraneSlot* slot = asSlot(slotWidget);
    if (slot->childTransform) {
        gsk_transform_unref(slot->childTransform);
    }
    slot->childWidth = width;
    slot->childHeight = height;
    slot->childTransform = transform;
}

GtkWidget* placementFrameNew()
{
    return GTK_WIDGET(g_object_new(vitrane_placement_frame_get_type(), nullptr));
}

void placementFrameSetChild(GtkWidget* frame, GtkWidget* child)
{
    unparentChildren(frame);
    if (child) {
        gtk_widget_set_parent(child, frame);
    }
}

void placementFrameSetPlace(GtkWidget* widget, int x, int y, int width, int height, int screenWidth, int screenHeight,
    const GdkRGBA& background)
{
    VitranePlacementFrame* frame = asPlacementFrame(widget);
    frame->x = x;
    frame->y = y;
    frame->width = width;
    frame->height = height;
    frame->screenWidth = screenWidth;
    frame->screenHeight = screenHeight;
    frame->background = background;
    gtk_widget_queue_allocate(widget);
    gtk_widget_queue_draw(widget);
}

} // namespace platform::gtk
