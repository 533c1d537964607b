#pragma once

#include <cstdint>

// The window's accessible elements. Internal to the window host: sources only.

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace platform::ui {
class ViewHost;
}

namespace platform::gtk {

class AssistiveTechnology;

// What an assistive technology (through GTK's accessibility, AT-SPI on Linux) sees of the
// window: one lightweight widget per element of the runtime's accessibility tree, children of
// one layer widget inside the canvas. The widgets draw nothing and take no pointer input; they
// carry the element's role, label, hint, value, traits and frame, offer its actions (press,
// escape, magic tap) and hold GTK's keyboard focus while the runtime's focus is on their
// element. The tree is read again shortly after the views change (at most every tenth of a
// second, every second while they move at the window's frames); widgets are kept and only what
// changed is told to GTK. The widgets exist only while an assistive technology is present
// (AssistiveTechnology): they are made when one comes and let go of when it goes.
class AccessibleLayer {
public:
    AccessibleLayer(GtkWidget* canvas, ui::ViewHost& host, std::shared_ptr<AssistiveTechnology> assistive);
    ~AccessibleLayer();
    AccessibleLayer(const AccessibleLayer&) = delete;
    AccessibleLayer& operator=(const AccessibleLayer&) = delete;

    // The views changed: read the tree again soon (once the window has painted its first frame,
    // and while an assistive technology is present).
    // While they move frame after frame (a glide, a transition) the tree is read less often:
    // the frames go first, and what moves is read where it comes to rest.
    enum class Pace : std::uint8_t { resting, moving };
    void setNeedsUpdate(Pace pace = Pace::resting);
    // The views came to rest: a read put off while they moved comes as soon as a read at rest.
    void viewsRested();
    // The window painted a frame. The tree is first read a tenth of a second after the first one:
    // making the elements of a page never delays what the screen shows first.
    void framePainted();
    // Places the widgets at their elements' frames; called while GTK places the canvas.
    void allocate(int width, int height);
    // Told right after the layer moved GTK's focus between the canvas and an element (the
    // window's input method keeps its focus through it).
    void setFocusMoved(std::function<void()> focusMoved);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform::gtk
