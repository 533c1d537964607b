// Stacks: children share the length along the axis by flexibility and layout priority, line up on
// the cross axis (by their text baselines, when asked), and pinned section headers and footers keep
// to the visible edge of the scroll view around them.

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutEngineImpl.h"

namespace platform::ui {

namespace {

// Whether the element is a spacer, through transparent wrappers and modifiers.
bool isSpacer(const Element& element)
{
    const Element* e = &element;
    while (e->kind() == ViewKind::modified || e->kind() == ViewKind::component || e->kind() == ViewKind::anyView) {
        if (e->children.empty()) {
            return false;
        }
        e = e->children[0].get();
    }
    return e->kind() == ViewKind::spacer;
}

// What sharing the length along a stack's axis knows of each child.
struct StackChildLengths {
    std::vector<double> minimum; // the length it takes when offered none
    std::vector<double> flexibility; // how much longer it grows when offered all
    std::vector<double> priority;
    std::vector<bool> spacer;
};

StackChildLengths measureStackChildren(LayoutEngine& engine, const std::vector<LayoutEngine::ChildRef>& children,
    std::optional<double> cross, bool vertical)
{
    std::size_t count = children.size();
    StackChildLengths lengths{std::vector<double>(count), std::vector<double>(count), std::vector<double>(count),
        std::vector<bool>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        Element& child = *children[i].element;
        double least = along(engine.sizeThatFits(child, make(0.0, cross, vertical)), vertical);
        double most = along(engine.sizeThatFits(child, make(infinity, cross, vertical)), vertical);
        lengths.minimum[i] = least;
        lengths.flexibility[i] = most - least;
        lengths.priority[i] = LayoutEngine::layoutPriority(child);
        lengths.spacer[i] = isSpacer(child);
    }
    return lengths;
}

// Offers the children of one layout priority their shares of `remaining`, least flexible first,
// with the minimum lengths of lower-priority children set aside; returns what they took.
double shareStackLevel(LayoutEngine& engine, const std::vector<LayoutEngine::ChildRef>& children,
    const StackChildLengths& lengths, double level, double remaining, std::optional<double> cross, bool vertical,
    LayoutEngine::StackResult& result)
{
    double reservedForLower = 0;
    std::vector<std::size_t> group;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (lengths.priority[i] < level) {
            reservedForLower += lengths.minimum[i];
        } else if (lengths.priority[i] == level) {
            group.push_back(i);
        }
    }
    std::stable_sort(group.begin(), group.end(),
        [&](std::size_t a, std::size_t b) { return lengths.flexibility[a] < lengths.flexibility[b]; });
    double left = remaining - reservedForLower;
    // Spacers only fill: the content beside them shares what is left once the spacers'
    // minimum lengths are set aside, and the spacers take the rest. An equal share with
    // them would wrap a text short of a length that was there (a word broken inside).
    std::size_t unserved = group.size();
    std::size_t spacers = 0;
    double spacersMinimum = 0;
    for (std::size_t i : group) {
        if (lengths.spacer[i]) {
            ++spacers;
            spacersMinimum += lengths.minimum[i];
        }
    }
    double used = 0;
    for (std::size_t i : group) {
        double offered = left;
        std::size_t sharing = unserved;
        if (lengths.spacer[i]) {
            spacersMinimum -= lengths.minimum[i];
            --spacers;
        } else if (sharing > spacers) {
            offered -= spacersMinimum;
            sharing -= spacers;
        }
        double share = std::max({0.0, offered / static_cast<double>(sharing), lengths.minimum[i]});
        result.proposals[i] = make(share, cross, vertical);
        result.sizes[i] = engine.sizeThatFits(*children[i].element, result.proposals[i]);
        double taken = along(result.sizes[i], vertical);
        left -= taken;
        used += taken;
        --unserved;
    }
    return used;
}

void shareStackLength(LayoutEngine& engine, const std::vector<LayoutEngine::ChildRef>& children, double remaining,
    std::optional<double> cross, bool vertical, LayoutEngine::StackResult& result)
{
    // Least flexible children first, highest layout priority first: each is offered an equal share
    // of what is left, after the minimum sizes of lower-priority children are set aside, but never
    // less than its own minimum (the length it takes when offered none). A child that cannot
    // shrink so lays itself out at the length it takes anyway, and what it takes counts before
    // the more flexible children share the rest.
    StackChildLengths lengths = measureStackChildren(engine, children, cross, vertical);
    std::vector<double> levels(lengths.priority);
    std::sort(levels.begin(), levels.end(), std::greater<>());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    for (double level : levels) {
        remaining -= shareStackLevel(engine, children, lengths, level, remaining, cross, vertical, result);
    }
}

// The stack's length across its axis: the children lined up by their text baselines when the
// alignment asks for them (each one's offset across written down), else the longest child's.
double lineUpStackAcross(LayoutEngine& engine, const std::vector<LayoutEngine::ChildRef>& children, bool vertical,
    const Alignment& alignment, LayoutEngine::StackResult& result)
{
    double crossSize = 0;
    bool baselines = !vertical
        && (alignment.vertical == VerticalAlignment::firstTextBaseline
            || alignment.vertical == VerticalAlignment::lastTextBaseline);
    if (baselines) {
        bool first = alignment.vertical == VerticalAlignment::firstTextBaseline;
        double above = 0, below = 0;
        std::vector<double> childBaselines(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            childBaselines[i] = engine.baseline(*children[i].element, result.proposals[i], first);
            above = std::max(above, childBaselines[i]);
            below = std::max(below, result.sizes[i].height - childBaselines[i]);
        }
        crossSize = above + below;
        for (std::size_t i = 0; i < children.size(); ++i) {
            result.crossOffsets[i] = above - childBaselines[i];
        }
    } else {
        for (const auto& size : result.sizes) {
            crossSize = std::max(crossSize, across(size, vertical));
        }
    }
    return crossSize;
}

} // namespace

LayoutEngine::StackResult LayoutEngine::stack(Element& element, const std::vector<ChildRef>& children, bool vertical,
    double spacing, const Alignment& alignment, const ProposedSize& proposal)
{
    (void)element;
    StackResult result;
    std::size_t count = children.size();
    result.sizes.resize(count);
    result.proposals.resize(count);
    result.crossOffsets.resize(count);
    if (count == 0) {
        return result;
    }
    std::optional<double> offeredAlong = along(proposal, vertical);
    std::optional<double> cross = across(proposal, vertical);
    double totalSpacing = spacing * static_cast<double>(count - 1);

    if (!offeredAlong) {
        for (std::size_t i = 0; i < count; ++i) {
            result.proposals[i] = make(std::nullopt, cross, vertical);
            result.sizes[i] = sizeThatFits(*children[i].element, result.proposals[i]);
        }
    } else {
        shareStackLength(*this, children, *offeredAlong - totalSpacing, cross, vertical, result);
    }

    double total = totalSpacing;
    for (const auto& size : result.sizes) {
        total += along(size, vertical);
    }
    result.size = makeSize(total, lineUpStackAcross(*this, children, vertical, alignment, result), vertical);
    return result;
}

void LayoutEngine::placeStack(Element& e, const Rect& frame, const ProposedSize& p)
{
    const auto& s = e.node->as<StackPayload>();
    auto children = layoutChildren(e);
    bool rtl = isRightToLeft(e);
    if (s.axis == StackAxis::depth) {
        for (auto& c : children) {
            Size cs = sizeThatFits(*c.element, p);
            place(*c.element, aligned(frame, cs, s.alignment, rtl), p);
        }
        return;
    }
    bool vertical = s.axis == StackAxis::vertical;
    double spacing = s.spacing.value_or(defaultSpacing);
    if (e.lazy()) {
        lazyStack(e, p, &frame);
        children = layoutChildren(e);
    }
    StackResult r = e.lazy() ? StackResult{} : stack(e, children, vertical, spacing, s.alignment, p);
    bool baselines = !vertical
        && (s.alignment.vertical == VerticalAlignment::firstTextBaseline
            || s.alignment.vertical == VerticalAlignment::lastTextBaseline);
    double position = 0;
    for (std::size_t i = 0; i < r.sizes.size(); ++i) {
        Size cs = r.sizes[i];
        Point origin;
        if (vertical) {
            double x = alignOffset(s.alignment.horizontal, frame.width(), cs.width, rtl);
            origin = {frame.minX() + x, frame.minY() + position};
        } else {
            double y = baselines ? r.crossOffsets[i] : alignOffset(s.alignment.vertical, frame.height(), cs.height);
            double x = rtl ? frame.width() - position - cs.width : position;
            origin = {frame.minX() + x, frame.minY() + y};
        }
        place(*children[i].element, origin, r.proposals[i]);
        position += along(cs, vertical) + spacing;
    }

    // Pinned section headers and footers stay at the visible edge of the enclosing scroll view.
    if (!s.lazy || !(s.pinned.sectionHeaders || s.pinned.sectionFooters)) {
        return;
    }
    const Element* scroll = e.parent;
    while (scroll && scroll->kind() != ViewKind::scrollView) {
        scroll = scroll->parent;
    }
    if (!scroll) {
        return;
    }
    Rect visible = scroll->frame;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& c = children[i];
        if (c.section < 0 || c.role == ChildRef::Role::plain) {
            continue;
        }
        bool header = c.role == ChildRef::Role::header;
        if ((header && !s.pinned.sectionHeaders) || (!header && !s.pinned.sectionFooters)) {
            continue;
        }
        Rect sectionRect = c.element->frame;
        for (const auto& other : children) {
            if (other.section == c.section) {
                sectionRect = sectionRect.unionWith(other.element->frame);
            }
        }
        Rect f = c.element->frame;
        double start = vertical ? f.minY() : f.minX();
        double length = vertical ? f.height() : f.width();
        double visibleStart = vertical ? visible.minY() : visible.minX();
        double visibleEnd = vertical ? visible.maxY() : visible.maxX();
        double sectionStart = vertical ? sectionRect.minY() : sectionRect.minX();
        double sectionEnd = vertical ? sectionRect.maxY() : sectionRect.maxX();
        double target = start;
        if (header && start < visibleStart) {
            target = std::min(visibleStart, sectionEnd - length);
        } else if (!header && start + length > visibleEnd) {
            target = std::max(visibleEnd - length, sectionStart);
        }
        if (target != start) {
            double delta = target - start;
            Point origin = vertical ? Point{f.minX(), f.minY() + delta} : Point{f.minX() + delta, f.minY()};
            place(*c.element, origin, c.element->placedProposal());
            c.element->pinned = true;
        } else {
            c.element->pinned = false;
        }
    }
}

} // namespace platform::ui
