// Lazy containers: entries in lines along the axis, built and measured only near the visible part,
// the others estimated from those measured; a lazy stack is a line per entry.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutEngineImpl.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

void measureAcross(LazyState& state, std::optional<double> across)
{
    if (!state.measuredOnce || state.measuredAcross != across) {
        state.lengths.assign(state.items.size(), std::numeric_limits<double>::quiet_NaN());
        state.measuredAcross = across;
        state.measuredOnce = true;
    }
}

Size LayoutEngine::lazyStack(Element& e, const ProposedSize& p, const Rect* placeIn)
{
    const auto& s = e.node->as<StackPayload>();
    bool vertical = s.axis == StackAxis::vertical;
    double spacing = s.spacing.value_or(defaultSpacing);
    LazyState& state = *e.lazy();
    // Entries are offered no length along the axis: each takes its ideal length.
    std::optional<double> cross = across(p, vertical);
    ProposedSize childProposal = make(std::nullopt, cross, vertical);
    measureAcross(state, cross);
    std::vector<LazyLine> lines(state.items.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = {i, 1};
    }
    LazyPass pass = lazyLines(e, lines, spacing, vertical, placeIn,
        [&](std::size_t i) { return along(sizeThatFits(reconciler_.buildLazyItem(e, i), childProposal), vertical); });
    if (placeIn) {
        finishLazyPlacement(e, pass, along(placeIn->size, vertical), vertical);
    }
    double crossSize = 0;
    for (auto& child : e.children) {
        crossSize = std::max(crossSize, across(sizeThatFits(*child, childProposal), vertical));
    }
    if (placeIn) {
        bool rtl = isRightToLeft(e);
        for (std::size_t k = 0; k < e.children.size(); ++k) {
            Element& child = *e.children[k];
            Size cs = sizeThatFits(child, childProposal);
            double start = pass.starts[pass.lineOf[state.built[k]]];
            Point origin;
            if (vertical) {
                double x = alignOffset(s.alignment.horizontal, placeIn->width(), cs.width, rtl);
                origin = {placeIn->minX() + x, placeIn->minY() + start};
            } else {
                double y = alignOffset(s.alignment.vertical, placeIn->height(), cs.height);
                origin = {placeIn->minX() + (rtl ? placeIn->width() - start - cs.width : start), placeIn->minY() + y};
            }
            place(child, origin, childProposal);
        }
    }
    return makeSize(pass.total, crossSize, vertical);
}

namespace {

// What the window shows of the container, along its axis from its start:
// the visible part of the enclosing scroll view, or of the window.
std::pair<double, double> visibleAlong(const Element& container, bool vertical, const Rect& placeIn, Size windowSize)
{
    bool reversed = !vertical && isRightToLeft(container);
    Rect visible{{0, 0}, windowSize};
    for (const Element* ancestor = container.parent; ancestor; ancestor = ancestor->parent) {
        if (ancestor->kind() == ViewKind::scrollView) {
            const AxisSet& axes = ancestor->node->as<ScrollViewPayload>().axes;
            if (vertical ? axes.vertical : axes.horizontal) {
                visible = visible.intersection(ancestor->frame);
                break;
            }
        }
    }
    double start = vertical ? visible.minY() - placeIn.minY()
        : reversed          ? placeIn.maxX() - visible.maxX()
                            : visible.minX() - placeIn.minX();
    double length = std::max(0.0, vertical ? visible.height() : visible.width());
    return std::pair{start, start + length};
}

// The lengths of a lazy container's lines in one pass: measured near the visible part, the others
// estimated from those.
struct LazyLineLengths {
    LazyState& state;
    const std::vector<LayoutEngine::LazyLine>& lines;
    double spacing;
    const std::function<double(std::size_t)>& measure;
    LayoutEngine::LazyPass& pass;
    std::vector<char> measured; // the lines measured in this pass

    // The longest measured length of a line's entries; NaN when none was measured.
    double known(std::size_t line) const
    {
        double best = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t i = lines[line].first; i < lines[line].first + lines[line].count; ++i) {
            if (!std::isnan(state.lengths[i])) {
                best = std::isnan(best) ? state.lengths[i] : std::max(best, state.lengths[i]);
            }
        }
        return best;
    }

    void measureLine(std::size_t line)
    {
        measured[line] = 1;
        for (std::size_t i = lines[line].first; i < lines[line].first + lines[line].count; ++i) {
            double length = measure(i);
            state.lengths[i] = std::isfinite(length) ? std::max(0.0, length) : 0.0;
        }
    }

    void layOut()
    {
        const std::size_t count = lines.size();
        // Lines never measured are as long as the average of those that were.
        double sum = 0;
        std::size_t knownCount = 0;
        for (std::size_t line = 0; line < count; ++line) {
            if (double length = known(line); !std::isnan(length)) {
                sum += length;
                ++knownCount;
            }
        }
        double estimate = knownCount ? sum / static_cast<double>(knownCount) : 0;
        pass.starts.resize(count);
        pass.lengths.resize(count);
        double at = 0;
        for (std::size_t line = 0; line < count; ++line) {
            double length = known(line);
            pass.lengths[line] = std::isnan(length) ? estimate : length;
            pass.starts[line] = at;
            at += pass.lengths[line] + spacing;
        }
        pass.total = count ? at - spacing : 0;
    }

    // Measures the lines in the wanted part (along the axis from the start) and lays them all out.
    void settle(std::pair<double, double> wanted)
    {
        const std::size_t count = lines.size();
        if (count > 0 && std::isnan(known(0))) {
            // Something to estimate the others from.
            measureLine(0);
            measured[0] = 0;
        }
        // Measuring corrects the estimates, which moves lines into or out of the wanted part: a few rounds settle it.
        for (int round = 0; round < 4; ++round) {
            layOut();
            bool changed = false;
            for (std::size_t line = 0; line < count; ++line) {
                if (pass.starts[line] > wanted.second) {
                    break;
                }
                if (measured[line] || pass.starts[line] + pass.lengths[line] < wanted.first) {
                    continue;
                }
                double before = pass.lengths[line];
                measureLine(line);
                changed = changed || known(line) != before;
            }
            if (!changed) {
                break;
            }
        }
        layOut();
    }

    // Pinned headers and footers stay built while any of their section is.
    void measurePinned(const PinnedViews& pinned)
    {
        std::vector<char> touched;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (measured[line]) {
                for (std::size_t i = lines[line].first; i < lines[line].first + lines[line].count; ++i) {
                    int section = state.items[i].section;
                    if (section >= 0) {
                        touched.resize(std::max(touched.size(), static_cast<std::size_t>(section) + 1), 0);
                        touched[static_cast<std::size_t>(section)] = 1;
                    }
                }
            }
        }
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            const LazyItem& item = state.items[i];
            bool pinnable = (item.role == LazyItem::Role::header && pinned.sectionHeaders)
                || (item.role == LazyItem::Role::footer && pinned.sectionFooters);
            if (pinnable && item.section >= 0 && static_cast<std::size_t>(item.section) < touched.size()
                && touched[static_cast<std::size_t>(item.section)] && !measured[pass.lineOf[i]]) {
                measureLine(pass.lineOf[i]);
            }
        }
        layOut();
    }
};

} // namespace

LayoutEngine::LazyPass LayoutEngine::lazyLines(Element& container, const std::vector<LazyLine>& lines, double spacing,
    bool vertical, const Rect* placeIn, const std::function<double(std::size_t)>& measure)
{
    LazyState& state = *container.lazy();
    LazyPass pass;
    // Spacing comes from content data; a NaN would make every line "near".
    spacing = finiteOr(spacing, 0.0);
    pass.lineOf.assign(state.items.size(), 0);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        for (std::size_t i = lines[line].first; i < lines[line].first + lines[line].count; ++i) {
            pass.lineOf[i] = line;
        }
    }

    if (placeIn) {
        state.visible = visibleAlong(container, vertical, *placeIn, windowSize_);
    }
    // Before the first placement, the start of the container as long as the viewport.
    pass.visible = state.visible.value_or(std::pair{0.0, along(containerSize(), vertical)});
    double margin = std::max(100.0, (pass.visible.second - pass.visible.first) / 2);
    const std::pair<double, double> wanted{pass.visible.first - margin, pass.visible.second + margin};

    LazyLineLengths lengths{state, lines, spacing, measure, pass, std::vector<char>(lines.size(), 0)};
    lengths.settle(wanted);
    const auto& pinned = container.node->kind == ViewKind::stack ? container.node->as<StackPayload>().pinned
                                                                 : container.node->as<GridPayload>().pinned;
    if (pinned.sectionHeaders || pinned.sectionFooters) {
        lengths.measurePinned(pinned);
    }
    pass.keep.assign(lengths.measured.begin(), lengths.measured.end());
    state.starts.resize(state.items.size());
    state.extents.resize(state.items.size());
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        state.starts[i] = pass.starts[pass.lineOf[i]];
        state.extents[i] = pass.lengths[pass.lineOf[i]];
    }
    return pass;
}

void LayoutEngine::finishLazyPlacement(Element& e, const LazyPass& pass, double placedLength, bool vertical)
{
    (void)vertical;
    LazyState& state = *e.lazy();
    // Entries built while they stay near are kept; those far away go.
    double keepMargin = std::max(200.0, pass.visible.second - pass.visible.first);
    for (std::size_t k = e.children.size(); k-- > 0;) {
        std::size_t line = pass.lineOf[state.built[k]];
        double start = pass.starts[line], end = start + pass.lengths[line];
        bool near = end >= pass.visible.first - keepMargin && start <= pass.visible.second + keepMargin;
        if (!near && !pass.keep[line]) {
            reconciler_.discardLazyItem(e, k);
        }
    }
    // Entries in view are on show: they appear as they come into view and disappear as they leave it.
    for (std::size_t k = 0; k < e.children.size(); ++k) {
        Element& child = *e.children[k];
        std::size_t line = pass.lineOf[state.built[k]];
        double start = pass.starts[line], end = start + pass.lengths[line];
        child.inView = end > pass.visible.first && start < pass.visible.second;
        reconciler_.setShown(child, e.shown && child.inView);
    }
    // Estimates were corrected while placing: the container's size changes, so
    // lay out again (once the sizes settle, this stops).
    if (std::abs(pass.total - placedLength) > 0.5) {
        reconciler_.relayout(e);
    }
}

} // namespace platform::ui
