#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/runtime/Element.h"
#include "platform/ui/runtime/Motion.h"

namespace platform::ui {

// Turns descriptions into the element tree and keeps it current: matches new
// descriptions to existing elements by identity (explicit ids, otherwise the
// position and kind), evaluates components, hands environments down and
// gathers the lifecycle events (appear, disappear) that run after a pass.
// Main thread only. Internal to platform/ui.
class Reconciler {
public:
    // `requestUpdate` is called (once per batch) when a view was marked dirty.
    explicit Reconciler(std::function<void()> requestUpdate);
    ~Reconciler();
    Reconciler(const Reconciler&) = delete;
    Reconciler& operator=(const Reconciler&) = delete;

    void setRoot(const View& root, const EnvironmentValues& environment);
    Element* root() const { return root_.get(); }

    // Re-evaluates the dirty components, outermost first. Returns whether any ran.
    bool evaluateDirty();
    bool hasDirty() const { return !dirty_.empty(); }

    // Builds (or rebuilds) a geometry reader's content for the space it got.
    // Returns whether the content changed.
    bool buildGeometryContent(Element& reader, const GeometryProxy& proxy);

    // Runs the appear and disappear actions gathered since the last call.
    void runLifecycleEvents();

    // Puts a view and what it shows of its subtree on show (appear actions,
    // onReceive connected) or takes it off (disappear actions, disconnected).
    // Layout decides this for the children of a view-that-fits and of lazy containers.
    void setShown(Element& element, bool shown);

    // Lazy containers: builds entry `index` (or finds it built) and returns its
    // element; it starts off show until layout finds it in view.
    Element& buildLazyItem(Element& container, std::size_t index);
    // Lets go of the built element at `position` of the container's children.
    void discardLazyItem(Element& container, std::size_t position);

    // Marks a component element dirty and asks for an update.
    void invalidate(Element& element);

    // A handle to an element that goes null when the element goes away.
    std::weak_ptr<detail::ElementToken> tokenFor(Element& element);
    // Something an element's size depends on changed (a picture arrived): its
    // sizes and its ancestors' are measured again on the next update.
    void relayout(Element& element);
    // What an element draws changed, not its size (a picture arrived as its file announced it):
    // the next update draws it again; sizes and frames stand.
    void redraw(Element& element);
    // Whether a relayout (or a redraw) was asked for since the last call.
    bool takeLayoutRequest() { return std::exchange(layoutRequested_, false); }
    bool hasLayoutRequest() const { return layoutRequested_; }

    // True while descriptions are being turned into elements.
    bool isBuilding() const { return *building_; }

    // Motion. An update pass starts at `now`. Each view re-evaluated in it is a change that takes
    // the animation of the transaction that marked it dirty (withAnimation), else none; changes
    // of different transactions in one pass keep their own animations.
    void beginPass(double now);
    void endPass();
    std::uint32_t pass() const { return pass_; }
    double passTime() const { return now_; }
    // The animation that changes of `element` take in this pass: the nearest animation()
    // modifier around it (an empty one: none), else that of the change being built; after the
    // build (frames that layout moved), that of the nearest change around it, else that of a
    // change below the nearest view that holds one (an animated one first).
    std::optional<Animation> animationFor(const Element* element) const;
    // Whether layout should report moved frames: something could animate them.
    bool wantsFrameMotion() const { return passAnimated_ || sawImplicitAnimation_ || !moving_.empty(); }
    // Frames that layout moved (element, frame before): they animate to where they are now when
    // `animated`; otherwise frames already moving keep moving relative to their new place.
    void animateFrames(const std::vector<std::pair<std::weak_ptr<detail::ElementToken>, Rect>>& moved, bool animated);
    // Views with a matched-geometry effect, live ones only.
    std::vector<Element*> matchedElements();
    // After layout: a matched view inserted in this pass comes from where the view of its id that
    // left in this pass was.
    void animateMatchedGeometry();
    // Lets go of what came to rest and of removed views whose transition ended; returns whether
    // anything still moves.
    bool settleMotion(double now);
    bool isMoving() const { return !moving_.empty(); }
    // The element's motion, made (and registered for settling) on first use.
    Motion& motionOf(Element& element);

    // Scrolling to a view by id: what a scroll-view proxy asked for, done after the next layout.
    struct ScrollRequest {
        std::weak_ptr<detail::ElementToken> reader;
        ViewId id;
        std::optional<UnitPoint> anchor;
        std::optional<Animation> animation;
    };
    void requestScroll(Element& reader, ViewId id, std::optional<UnitPoint> anchor);
    std::vector<ScrollRequest> takeScrollRequests() { return std::move(scrollRequests_); }
    bool hasScrollRequests() const { return !scrollRequests_.empty(); }
    // Moves the content of scroll views whose offset animates to where it is at `now`;
    // returns whether any moved.
    bool advanceScrolling(double now);

    // Presentation modifiers that show a surface (or one on its way out), the latest presented
    // last: drawn and hit above the window in this order.
    std::vector<Element*> presentations();
    // The surface a presentation modifier shows now, if any.
    static Element* presentedSurface(Element& presenter);

private:
    std::unique_ptr<Element> build(const View& view, Element* parent, std::unique_ptr<Element> old,
        const EnvironmentValues& environment, const ViewId& id, bool shown);
    void buildContent(
        Element& element, bool fresh, const EnvironmentValues& environment, const ViewNode* previousInSameEnvironment);
    // Steps of buildContent: the child at `index` built (again) from `view`, the children from
    // `count` on removed, a section's header, footer and content, a modified view's content and
    // secondary views.
    void buildChild(Element& element, std::size_t index, const View& view, const EnvironmentValues& environment);
    void removeChildrenFrom(Element& element, std::size_t count);
    void buildSection(Element& element, const SectionPayload& section, const EnvironmentValues& environment);
    void buildModifiedContent(
        Element& element, bool fresh, const EnvironmentValues& environment, const ViewNode* previousInSameEnvironment);
    void reconcileChildren(Element& element, const std::vector<View>& views, const std::vector<ViewId>* ids,
        const EnvironmentValues& environment);
    void reconcileLazy(Element& element, const std::vector<View>& views, const EnvironmentValues& environment);
    void evaluate(Element& element);
    // Records a change of this pass rooted at `element`, animated with `animation`.
    void noteChange(Element& element, const std::optional<Animation>& animation);
    // The animation of the change that moved `element`, as animationFor() says.
    std::optional<Animation> changeAnimation(const Element* element) const;
    void discard(std::unique_ptr<Element> element);
    // A child that the model no longer has: it leaves with its transition in an animated change,
    // at once otherwise.
    void remove(Element* parent, std::unique_ptr<Element> element);
    void beginInsertion(Element& element);
    void animateChange(Element& element, const ViewNode& previous);
    void noteDepartedMatches(Element& element);
    void buildPresentation(
        Element& element, const PresentationModifier& presentation, const EnvironmentValues& environment);
    void collectDisappear(Element& element);
    void attachModifier(Element& element, bool fresh, bool wasShown, const ViewNode* previous);
    void showModifier(Element& element, bool shown);
    // Value receivers and preference writers kept by the element of the view they wrap
    // (ElementHooks::attached): whether an element's chain can take another's place, setting the
    // chain (returns whether it changed), and connecting or cancelling the receivers.
    static bool sameAttachmentKinds(const ViewNode* held, const ViewNode* wanted);
    static bool setAttachments(Element& element, const std::shared_ptr<const ViewNode>* attached);
    void showAttachments(Element& element, bool shown);
    static void invalidateLayoutUpwards(Element* element);
    // Recomputes the element's subtree summary from its own node and its children's; returns
    // whether it changed. `refreshSummaryUpwards` does so from `element` up while it changes.
    static bool refreshSummary(Element& element);
    static void refreshSummaryUpwards(Element* element);

    std::function<void()> requestUpdate_;
    std::unique_ptr<Element> root_;
    std::vector<std::weak_ptr<detail::ElementToken>> dirty_;
    bool layoutRequested_ = false;
    std::vector<std::function<void()>> lifecycle_;
    std::shared_ptr<bool> building_ = std::make_shared<bool>(false);
    // Something built since this was last reset changes sizes or places (not only paint).
    bool layoutChanged_ = false;

    // Motion.
    std::uint32_t pass_ = 1;
    double now_ = 0;
    // The changes of this pass, by index, and whether any of them animates.
    std::vector<std::optional<Animation>> changes_;
    // The elements on the paths of this pass's changes (Element::changeMark): the change that
    // re-evaluated each (an index into `changes_`, -1: none), and one below it.
    struct ChangeMark {
        const Element* element;
        std::int32_t own;
        std::int32_t inner;
    };
    std::vector<ChangeMark> changeMarks_;
    const ChangeMark* markOf(const Element& element) const;
    bool passAnimated_ = false;
    // The animation of the change being built.
    std::optional<Animation> buildAnimation_;
    bool sawImplicitAnimation_ = false;
    // Views come and go without transitions (the first build, lazy entries, geometry content).
    bool suppressTransitions_ = true;
    std::vector<std::weak_ptr<detail::ElementToken>> moving_;
    std::vector<std::weak_ptr<detail::ElementToken>> matched_;
    struct DepartedMatch {
        ViewId id;
        Namespace ns;
        Rect frame;
        std::weak_ptr<detail::ElementToken> element;
    };
    std::vector<DepartedMatch> departedMatches_;
    std::vector<std::weak_ptr<detail::ElementToken>> presented_;
    std::vector<ScrollRequest> scrollRequests_;
};

} // namespace platform::ui
