#pragma once

// What the parts of the view host share (its update and frame cycle, the preferences it hands up
// the tree, the scroll views it scrolls): the host's state and the walks over the tree they all
// make. Private to platform/ui/host.

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/host/ViewHost.h"
#include "platform/ui/input/EventRouter.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/runtime/Transaction.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

struct ViewHost::Impl : std::enable_shared_from_this<ViewHost::Impl> {
    View root;
    Size size;
    EnvironmentValues environment;
    std::unique_ptr<Reconciler> reconciler;
    std::unique_ptr<LayoutEngine> layout;
    std::unique_ptr<EventRouter> events;
    std::function<void()> didUpdate;
    bool scheduled = false;
    bool rootChanged = true;
    bool layoutNeeded = true;
    bool updating = false;
    bool frameScheduled = false;
    // Whoever draws the frames asks for them here (see setFrameRequest); the frame scheduled is
    // theirs to run while `frameByWindow`.
    std::function<bool()> frameRequest;
    bool frameByWindow = false;
    // When the last frame was due: frames keep their cadence however long each took.
    double frameDue = 0;
    std::optional<ColorScheme> preferredScheme;

    // While something moves, the host draws a frame at the display's rate (on the current
    // clock, so a manual clock in tests steps it exactly).
    static constexpr double frameInterval = 1.0 / 60;

    // The update and frame cycle (ViewHost.cpp).
    void requestUpdate();
    void update();
    // Lays out again; frames that moved animate when `animated` (a change), or move their
    // running animations along (a scroll).
    void relayout(bool animated);
    // Whether something still moves or fades by itself: animations, transitions, scrolling.
    bool isMoving() const { return reconciler->isMoving() || events->isAnimating(animationTime()); }
    void scheduleFrame();
    void frame();
    EnvironmentValues rootEnvironment() const;
    void afterScroll();

    // Preferences handed up the tree, and the readers of them and of scroll offsets
    // (ViewHostPreferences.cpp).
    void reducePreferences();
    static Element* innerScrollView(Element& e);
    void visitReaders(Element& e);
    // A view's value for a key: its own preference when it sets one, otherwise its children's values combined in order.
    ErasedValue preferenceValue(Element& e, const PreferenceOps& ops);
    // The value of a view with the preference writers and receivers around it (kept by its
    // element, outermost first in its chain): each writer of the key replaces what its content
    // hands up, or combines with it; any other wrapper hands up its content's value combined into
    // the default, as a view of its own would.
    ErasedValue combinedPreference(Element& e, const PreferenceOps& ops);
    // Whether the view itself (without what its element keeps around it) writes the key.
    static bool heldInside(Element& e, const PreferenceOps& ops);
    ErasedValue ownPreference(Element& e, const PreferenceOps& ops);
    static Element* selected(Element& e);
    static bool hasPreference(Element& e, const PreferenceOps& ops) { return e.holdsPreference(ops.key); }

    // Scrolling to a view for a scroll-view proxy (ViewHostScrolling.cpp).
    // Where a view by id is for a scroll-view proxy: the nearest scroll view around it and its
    // frame, or, for an entry of a lazy container not built, where layout estimates it.
    struct ScrollTarget {
        Element* scrollView = nullptr;
        Rect frame;
        bool exact = false;
    };
    static Element* scrollViewAround(Element* e);
    std::optional<ScrollTarget> locate(Element& reader, const ViewId& id);
    // The content offset that puts `target` where the anchor asks (or just in view).
    static Point offsetShowing(const Element& scroll, const Rect& target, std::optional<UnitPoint> anchor);
    void performScrolls();
};

// Calls `f` on the element and everything below it, in tree order.
template <typename F> void visit(Element& e, F&& f)
{
    f(e);
    for (auto& child : e.children) {
        if (child) {
            visit(*child, f);
        }
    }
}

// The ids that name an element: a for-each item's id names the item's whole
// view, an id modifier the view it wraps (whose frame it shares).
template <typename F> void forEachName(const Element& e, F&& f)
{
    if (e.forEachItem && !e.id().isEmpty()) {
        f(e.id());
    }
    if (auto id = e.modifierAs<IdModifier>(); id && !(e.forEachItem && id->id == e.id())) {
        f(id->id);
    }
}

inline bool isNamed(const Element& e, const ViewId& id)
{
    bool named = false;
    forEachName(e, [&](const ViewId& name) { named = named || name == id; });
    return named;
}

} // namespace platform::ui
