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

LayoutEngine::LazyPass LayoutEngine::lazyLines(Element& e, const std::vector<LazyLine>& lines, double spacing,
    bool vertical, const Rect* placeIn, const std::function<double(std::size_t)>& measure)
{
    LazyState& state = *e.lazy();
    LazyPass pass;
    const std::size_t count = lines.size();
    // Spacing comes from content data; a NaN would make every line "near".
    spacing = finiteOr(spacing, 0.0);
    pass.lineOf.assign(state.items.size(), 0);
    for (std::size_t l = 0; l < count; ++l) {
        for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
            pass.lineOf[i] = l;
        }
    }

    // What the window shows of the container, along its axis from its start:
    // the visible part of the enclosing scroll view, or of the window. Before
    // the first placement, the start of the container as long as the viewport.
    bool reversed = !vertical && isRightToLeft(e);
    if (placeIn) {
        Rect visible{{0, 0}, windowSize_};
        for (const Element* a = e.parent; a; a = a->parent) {
            if (a->kind() == ViewKind::scrollView) {
                const AxisSet& axes = a->node->as<ScrollViewPayload>().axes;
                if (vertical ? axes.vertical : axes.horizontal) {
                    visible = visible.intersection(a->frame);
                    break;
                }
            }
        }
        double lo = vertical ? visible.minY() - placeIn->minY()
            : reversed       ? placeIn->maxX() - visible.maxX()
                             : visible.minX() - placeIn->minX();
        double length = std::max(0.0, vertical ? visible.height() : visible.width());
        state.visible = std::pair{lo, lo + length};
    }
    pass.visible = state.visible.value_or(std::pair{0.0, along(containerSize(), vertical)});
    double margin = std::max(100.0, (pass.visible.second - pass.visible.first) / 2);
    const std::pair<double, double> wanted{pass.visible.first - margin, pass.visible.second + margin};

    auto known = [&](std::size_t l) {
        double best = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
            if (!std::isnan(state.lengths[i])) {
                best = std::isnan(best) ? state.lengths[i] : std::max(best, state.lengths[i]);
            }
        }
        return best;
    };
    std::vector<char> measured(count, 0);
    auto measureLine = [&](std::size_t l) {
        measured[l] = 1;
        for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
            double length = measure(i);
            state.lengths[i] = std::isfinite(length) ? std::max(0.0, length) : 0.0;
        }
    };
    auto layoutLines = [&] {
        // Lines never measured are as long as the average of those that were.
        double sum = 0;
        std::size_t knownCount = 0;
        for (std::size_t l = 0; l < count; ++l) {
            if (double k = known(l); !std::isnan(k)) {
                sum += k;
                ++knownCount;
            }
        }
        double estimate = knownCount ? sum / static_cast<double>(knownCount) : 0;
        pass.starts.resize(count);
        pass.lengths.resize(count);
        double at = 0;
        for (std::size_t l = 0; l < count; ++l) {
            double k = known(l);
            pass.lengths[l] = std::isnan(k) ? estimate : k;
            pass.starts[l] = at;
            at += pass.lengths[l] + spacing;
        }
        pass.total = count ? at - spacing : 0;
    };
    if (count > 0 && std::isnan(known(0))) {
        // Something to estimate the others from.
        measureLine(0);
        measured[0] = 0;
    }
    // Measuring corrects the estimates, which moves lines into or out of the wanted part: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        layoutLines();
        bool changed = false;
        for (std::size_t l = 0; l < count; ++l) {
            if (pass.starts[l] > wanted.second) {
                break;
            }
            if (measured[l] || pass.starts[l] + pass.lengths[l] < wanted.first) {
                continue;
            }
            double before = pass.lengths[l];
            measureLine(l);
            changed = changed || known(l) != before;
        }
        if (!changed) {
            break;
        }
    }
    layoutLines();

    // Pinned headers and footers stay built while any of their section is.
    const auto& stackOrGrid
        = e.node->kind == ViewKind::stack ? e.node->as<StackPayload>().pinned : e.node->as<GridPayload>().pinned;
    if (stackOrGrid.sectionHeaders || stackOrGrid.sectionFooters) {
        std::vector<char> touched;
        for (std::size_t l = 0; l < count; ++l) {
            if (measured[l]) {
                for (std::size_t i = lines[l].first; i < lines[l].first + lines[l].count; ++i) {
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
            bool pinnable = (item.role == LazyItem::Role::header && stackOrGrid.sectionHeaders)
                || (item.role == LazyItem::Role::footer && stackOrGrid.sectionFooters);
            if (pinnable && item.section >= 0 && static_cast<std::size_t>(item.section) < touched.size()
                && touched[static_cast<std::size_t>(item.section)] && !measured[pass.lineOf[i]]) {
                measureLine(pass.lineOf[i]);
            }
        }
        layoutLines();
    }
    pass.keep.assign(measured.begin(), measured.end());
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
