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

} // namespace

LayoutEngine::StackResult LayoutEngine::stack(Element& e, const std::vector<ChildRef>& children, bool vertical,
    double spacing, const Alignment& alignment, const ProposedSize& p)
{
    (void)e;
    StackResult r;
    std::size_t n = children.size();
    r.sizes.resize(n);
    r.proposals.resize(n);
    r.crossOffsets.resize(n);
    if (n == 0) {
        return r;
    }
    std::optional<double> offeredAlong = along(p, vertical);
    std::optional<double> cross = across(p, vertical);
    double totalSpacing = spacing * static_cast<double>(n - 1);

    if (!offeredAlong) {
        for (std::size_t i = 0; i < n; ++i) {
            r.proposals[i] = make(std::nullopt, cross, vertical);
            r.sizes[i] = sizeThatFits(*children[i].element, r.proposals[i]);
        }
    } else {
        // Least flexible children first, highest layout priority first: each is offered an equal share
        // of what is left, after the minimum sizes of lower-priority children are set aside, but never
        // less than its own minimum (the length it takes when offered none). A child that cannot
        // shrink so lays itself out at the length it takes anyway, and what it takes counts before
        // the more flexible children share the rest.
        std::vector<double> minimum(n), flexibility(n), priority(n);
        std::vector<bool> spacer(n);
        for (std::size_t i = 0; i < n; ++i) {
            Element& c = *children[i].element;
            double lo = along(sizeThatFits(c, make(0.0, cross, vertical)), vertical);
            double hi = along(sizeThatFits(c, make(infinity, cross, vertical)), vertical);
            minimum[i] = lo;
            flexibility[i] = hi - lo;
            priority[i] = layoutPriority(c);
            spacer[i] = isSpacer(c);
        }
        std::vector<double> levels(priority);
        std::sort(levels.begin(), levels.end(), std::greater<>());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        double remaining = *offeredAlong - totalSpacing;
        for (double level : levels) {
            double reservedForLower = 0;
            std::vector<std::size_t> group;
            for (std::size_t i = 0; i < n; ++i) {
                if (priority[i] < level) {
                    reservedForLower += minimum[i];
                } else if (priority[i] == level) {
                    group.push_back(i);
                }
            }
            std::stable_sort(group.begin(), group.end(),
                [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
            double left = remaining - reservedForLower;
            // Spacers only fill: the content beside them shares what is left once the spacers'
            // minimum lengths are set aside, and the spacers take the rest. An equal share with
            // them would wrap a text short of a length that was there (a word broken inside).
            std::size_t count = group.size();
            std::size_t spacers = 0;
            double spacersMinimum = 0;
            for (std::size_t i : group) {
                if (spacer[i]) {
                    ++spacers;
                    spacersMinimum += minimum[i];
                }
            }
            double used = 0;
            for (std::size_t i : group) {
                double offered = left;
                std::size_t sharing = count;
                if (spacer[i]) {
                    spacersMinimum -= minimum[i];
                    --spacers;
                } else if (sharing > spacers) {
                    offered -= spacersMinimum;
                    sharing -= spacers;
                }
                double share = std::max({0.0, offered / static_cast<double>(sharing), minimum[i]});
                r.proposals[i] = make(share, cross, vertical);
                r.sizes[i] = sizeThatFits(*children[i].element, r.proposals[i]);
                double taken = along(r.sizes[i], vertical);
                left -= taken;
                used += taken;
                --count;
            }
            remaining -= used;
        }
    }

    double total = totalSpacing;
    for (const auto& s : r.sizes) {
        total += along(s, vertical);
    }
    double crossSize = 0;
    bool baselines = !vertical
        && (alignment.vertical == VerticalAlignment::firstTextBaseline
            || alignment.vertical == VerticalAlignment::lastTextBaseline);
    if (baselines) {
        bool first = alignment.vertical == VerticalAlignment::firstTextBaseline;
        double above = 0, below = 0;
        std::vector<double> b(n);
        for (std::size_t i = 0; i < n; ++i) {
            b[i] = baseline(*children[i].element, r.proposals[i], first);
            above = std::max(above, b[i]);
            below = std::max(below, r.sizes[i].height - b[i]);
        }
        crossSize = above + below;
        for (std::size_t i = 0; i < n; ++i) {
            r.crossOffsets[i] = above - b[i];
        }
    } else {
        for (const auto& s : r.sizes) {
            crossSize = std::max(crossSize, across(s, vertical));
        }
    }
    r.size = makeSize(total, crossSize, vertical);
    return r;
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
