#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/runtime/Element.h"
#include "platform/ui/runtime/ProposedSize.h"

namespace platform::ui {

class Reconciler;

// Propose a size, let the child choose, place it: sizes every element of the
// tree for a window size and gives each its frame in global coordinates.
// Sizes are cached per element and proposal, so a pass after a small change
// re-measures only the changed branch. Internal to platform/ui.
class LayoutEngine {
public:
    explicit LayoutEngine(Reconciler& reconciler);

    // Sizes the root for the window and places it (centred when smaller).
    void layout(Element& root, Size windowSize);

    // Lays out the surfaces of presentations above the window: sheets, covers and dialogs over
    // the whole window, a popover at its ideal size beside its presenter (clamped inside).
    void placePresentations(const std::vector<Element*>& presenters);

    // Which moved frames layout writes down for the runtime to animate: none, only those of
    // views already moving, or all.
    enum class MoveRecording : std::uint8_t { none, moving, all };
    void setMoveRecording(MoveRecording recording) { recording_ = recording; }
    // The views whose frames the last layouts moved, with their frames before.
    std::vector<std::pair<std::weak_ptr<detail::ElementToken>, Rect>> takeMoved() { return std::move(moved_); }
    // A view that is not the source of its matched geometry takes the frame of the source of its
    // id (its position, its size or both), wherever layout put it.
    void applyMatchedGeometry(const std::vector<Element*>& matched);

    Size sizeThatFits(Element& element, const ProposedSize& proposal);
    void place(Element& element, Point origin, const ProposedSize& proposal);
    // The distance from the element's top to its first (or last) text baseline.
    double baseline(Element& element, const ProposedSize& proposal, bool first);

    // A child as a container sees it, after groups and sections joined the container.
    struct ChildRef {
        Element* element = nullptr;
        enum class Role : std::uint8_t { plain, header, footer } role = Role::plain;
        int section = -1;
    };
    static std::vector<ChildRef> layoutChildren(Element& container);
    static double layoutPriority(const Element& element);
    static double zIndex(const Element& element);

    struct StackResult {
        std::vector<Size> sizes;
        std::vector<ProposedSize> proposals;
        std::vector<double> crossOffsets; // position of each child on the cross axis
        Size size;
    };
    // The lines of a lazy container, and where a pass put them.
    struct LazyLine {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    struct LazyPass {
        std::vector<double> starts; // where each line starts along the axis
        std::vector<double> lengths; // each line's length (measured or estimated)
        std::vector<std::size_t> lineOf; // the line of each entry
        double total = 0;
        std::pair<double, double> visible; // the visible part, along the axis from the start
        std::vector<char> keep; // lines measured in this pass (near the visible part, or pinned)
    };

private:
    Size compute(Element& element, const ProposedSize& proposal);
    // What placing an element at `frame` writes down besides the frame: its moves for the
    // runtime to animate, the pass it was placed in.
    void notePlacement(Element& element, const Rect& frame);
    // Moves a placed subtree whose placement is current by `delta`, as placing it again at its
    // new origin with the same proposal would.
    void moveBy(Element& element, Point delta);
    Size computeModified(Element& element, const ProposedSize& proposal);
    void placeModified(Element& element, const Rect& frame, const ProposedSize& proposal);
    StackResult stack(Element& element, const std::vector<ChildRef>& children, bool vertical, double spacing,
        const Alignment& alignment, const ProposedSize& proposal);
    void placeStack(Element& element, const Rect& frame, const ProposedSize& proposal);
    // Groups and sections place their children in rows, centred.
    void placeRows(Element& element, const Rect& frame, const ProposedSize& proposal);
    // A scroll view's content at its offset (kept inside the content's edges), past its margins.
    void placeScrollContent(Element& element, const Rect& frame, const ProposedSize& proposal);
    // The first child of a view-that-fits that fits, centred; the one shown before is no longer.
    void placeChosen(Element& element, const Rect& frame, const ProposedSize& proposal);
    Size grid(Element& element, const ProposedSize& proposal, const Rect* placeIn);
    // Lazy containers: lines of entries along the axis, built and measured
    // only near the visible part; placed into `placeIn` when given.
    LazyPass lazyLines(Element& element, const std::vector<LazyLine>& lines, double spacing, bool vertical,
        const Rect* placeIn, const std::function<double(std::size_t)>& measure);
    void finishLazyPlacement(Element& element, const LazyPass& pass, double placedLength, bool vertical);
    Size lazyStack(Element& element, const ProposedSize& proposal, const Rect* placeIn);
    int chooseThatFits(Element& element, const ProposedSize& proposal);
    Size imageSize(Element& element, const ProposedSize& proposal);
    ProposedSize aspectProposal(Element& content, const AspectRatioModifier& modifier, const ProposedSize& proposal);
    Size containerSize() const;

    Reconciler& reconciler_;
    Size windowSize_;
    std::vector<Size> containers_;
    std::uint32_t layoutPass_ = 0;
    bool placeAll_ = true;
    MoveRecording recording_ = MoveRecording::none;
    std::vector<std::pair<std::weak_ptr<detail::ElementToken>, Rect>> moved_;
};

} // namespace platform::ui
