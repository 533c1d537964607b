#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/runtime/Element.h"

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
    // Whether a relayout was asked for since the last call.
    bool takeLayoutRequest() { return std::exchange(layoutRequested_, false); }
    bool hasLayoutRequest() const { return layoutRequested_; }

    // True while descriptions are being turned into elements.
    bool isBuilding() const { return *building_; }

private:
    std::unique_ptr<Element> build(const View& view, Element* parent, std::unique_ptr<Element> old,
        const EnvironmentValues& environment, const ViewId& id, bool shown);
    void buildContent(
        Element& element, bool fresh, const EnvironmentValues& environment, const ViewNode* previousInSameEnvironment);
    void reconcileChildren(Element& element, const std::vector<View>& views, const std::vector<ViewId>* ids,
        const EnvironmentValues& environment);
    void reconcileLazy(Element& element, const std::vector<View>& views, const EnvironmentValues& environment);
    void evaluate(Element& element);
    void discard(std::unique_ptr<Element> element);
    void collectDisappear(Element& element);
    void attachModifier(Element& element, bool fresh, bool wasShown);
    void showModifier(Element& element, bool shown);
    void connectReceive(Element& element);
    static void invalidateLayoutUpwards(Element* element);

    std::function<void()> requestUpdate_;
    std::unique_ptr<Element> root_;
    std::vector<std::weak_ptr<detail::ElementToken>> dirty_;
    bool layoutRequested_ = false;
    std::vector<std::function<void()>> lifecycle_;
    std::shared_ptr<bool> building_ = std::make_shared<bool>(false);
};

} // namespace platform::ui
