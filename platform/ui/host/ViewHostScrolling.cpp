// Scrolling the host's scroll views: by the pointer, by id or handle, and to a view for a
// scroll-view proxy, reaching entries of lazy containers not built yet in a few layouts.

#include <algorithm>
#include <cmath>

#include "platform/ui/host/ViewHost.h"
#include "platform/ui/host/ViewHostImpl.h"
#include "platform/ui/runtime/MainThread.h"

namespace platform::ui {

Element* ViewHost::Impl::scrollViewAround(Element* e)
{
    for (Element* a = e ? e->parent : nullptr; a; a = a->parent) {
        if (a->kind() == ViewKind::scrollView) {
            return a;
        }
    }
    return nullptr;
}

Point ViewHost::Impl::offsetShowing(const Element& scroll, const Rect& target, std::optional<UnitPoint> anchor)
{
    const auto& axes = scroll.node->as<ScrollViewPayload>().axes;
    const Rect& visible = scroll.frame;
    Point o = scroll.scroll().contentOffset;
    auto axis = [&](bool enabled, double targetStart, double targetLength, double visibleStart,
                    double visibleLength, double current, double contentLength, std::optional<double> unit) {
        if (!enabled) {
            return current;
        }
        double start = targetStart - visibleStart + current;
        double wanted = current;
        if (unit) {
            wanted = start + *unit * targetLength - *unit * visibleLength;
        } else if (start < current) {
            wanted = start;
        } else if (start + targetLength > current + visibleLength) {
            wanted = start + targetLength - visibleLength;
        }
        return std::clamp(wanted, 0.0, std::max(0.0, contentLength - visibleLength));
    };
    return {axis(axes.horizontal, target.minX(), target.width(), visible.minX(), visible.width(), o.x,
                scroll.scroll().contentSize.width, anchor ? std::optional<double>(anchor->x) : std::nullopt),
        axis(axes.vertical, target.minY(), target.height(), visible.minY(), visible.height(), o.y,
            scroll.scroll().contentSize.height, anchor ? std::optional<double>(anchor->y) : std::nullopt)};
}

void ViewHost::Impl::performScrolls()
{
    for (const auto& request : reconciler->takeScrollRequests()) {
        auto token = request.reader.lock();
        Element* reader = token ? token->element : nullptr;
        if (!reader) {
            continue;
        }
        // An entry not built yet is reached in a few steps: each layout near it measures it.
        Element* scroll = nullptr;
        Point start;
        for (int attempt = 0; attempt < 5; ++attempt) {
            auto target = locate(*reader, request.id);
            if (!target || !target->scrollView) {
                break;
            }
            if (!scroll) {
                scroll = target->scrollView;
                start = scroll->scroll().contentOffset;
            }
            Point offset = offsetShowing(*target->scrollView, target->frame, request.anchor);
            Point& current = target->scrollView->scroll().contentOffset;
            if (std::abs(offset.x - current.x) < 0.5 && std::abs(offset.y - current.y) < 0.5 && target->exact) {
                break;
            }
            current = offset;
            relayout(false);
        }
        if (!scroll || !request.animation || scroll->scroll().contentOffset == start) {
            continue;
        }
        // Animated: back to where it was, then glide to where it has to go.
        Point end = scroll->scroll().contentOffset;
        scroll->scroll().contentOffset = start;
        reconciler->motionOf(*scroll).track(MotionProperty::contentOffset) = Track::make(
            {start.x, start.y, 0, 0}, {end.x, end.y, 0, 0}, *request.animation, reconciler->passTime(), nullptr);
        relayout(false);
    }
}

std::optional<ViewHost::Impl::ScrollTarget> ViewHost::Impl::locate(Element& reader, const ViewId& id)
{
    Element* found = nullptr;
    std::optional<ScrollTarget> estimate;
    visit(reader, [&](Element& e) {
        if (found || id.isEmpty()) {
            return;
        }
        if (isNamed(e, id) && !e.departed) {
            found = &e;
            return;
        }
        // An entry of a lazy container: where the last layout put (or estimated) it.
        if (e.lazy() && !estimate) {
            const LazyState& state = *e.lazy();
            for (std::size_t i = 0; i < state.items.size() && i < state.starts.size(); ++i) {
                if (state.items[i].id == id) {
                    bool vertical = e.kind() == ViewKind::grid ? e.node->as<GridPayload>().axis == Axis::vertical
                                                               : e.node->as<StackPayload>().axis == StackAxis::vertical;
                    Rect r = vertical
                        ? Rect{e.frame.minX(), e.frame.minY() + state.starts[i], e.frame.width(), state.extents[i]}
                        : Rect{e.frame.minX() + state.starts[i], e.frame.minY(), state.extents[i], e.frame.height()};
                    estimate = ScrollTarget{scrollViewAround(&e), r, false};
                    break;
                }
            }
        }
    });
    if (found) {
        return ScrollTarget{scrollViewAround(found), found->frame, true};
    }
    return estimate;
}

bool ViewHost::scroll(Point point, double dx, double dy)
{
    requireMainThread("ViewHost");
    return impl_->events->scrollWheel(point, dx, dy);
}

bool ViewHost::wheel(Point point, double dx, double dy)
{
    requireMainThread("ViewHost");
    return impl_->events->wheelNotches(point, dx, dy);
}

bool ViewHost::fling(Point point, double vx, double vy)
{
    requireMainThread("ViewHost");
    return impl_->events->fling(point, vx, vy);
}

namespace {
Element* scrollViewWithId(Element* root, const ViewId& id)
{
    Element* found = nullptr;
    if (root) {
        visit(*root, [&](Element& e) {
            if (found || id.isEmpty() || !isNamed(e, id)) {
                return;
            }
            // The id may sit on a modifier around the scroll view.
            Element* inner = &e;
            while (inner && inner->kind() != ViewKind::scrollView && !inner->children.empty()
                && (inner->kind() == ViewKind::modified || inner->kind() == ViewKind::component
                    || inner->kind() == ViewKind::anyView)) {
                inner = inner->children[0].get();
            }
            if (inner && inner->kind() == ViewKind::scrollView) {
                found = inner;
            }
        });
    }
    return found;
}

// Scrolls the scroll view (none: nothing) to `offset`, kept within its content's edges; whether it
// moved, and the host brought up to date when it did.
bool scrollTo(ViewHost::Impl& host, Element* e, Point offset)
{
    if (!e) {
        return false;
    }
    bool moved
        = EventRouter::scrollBy(*e, offset.x - e->scroll().contentOffset.x, offset.y - e->scroll().contentOffset.y);
    if (moved) {
        host.afterScroll();
    }
    return moved;
}
} // namespace

std::optional<Point> ViewHost::contentOffset(const ViewId& scrollViewId) const
{
    requireMainThread("ViewHost");
    if (Element* e = scrollViewWithId(impl_->reconciler->root(), scrollViewId)) {
        return e->scroll().contentOffset;
    }
    return std::nullopt;
}

bool ViewHost::setContentOffset(const ViewId& scrollViewId, Point offset)
{
    requireMainThread("ViewHost");
    return scrollTo(*impl_, scrollViewWithId(impl_->reconciler->root(), scrollViewId), offset);
}

namespace {
Element* scrollViewOf(const ScrollViewHandle& handle, const Reconciler& reconciler)
{
    auto token = handle.token().lock();
    if (!token || !token->element || token->reconciler != &reconciler
        || token->element->kind() != ViewKind::scrollView) {
        return nullptr;
    }
    return token->element;
}
} // namespace

std::vector<ScrollViewState> ViewHost::scrollViews() const
{
    requireMainThread("ViewHost");
    std::vector<ScrollViewState> found;
    if (Element* root = impl_->reconciler->root()) {
        visit(*root, [&](Element& e) {
            if (e.kind() == ViewKind::scrollView) {
                found.push_back({ScrollViewHandle(impl_->reconciler->tokenFor(e)), e.frame, e.scroll().contentOffset,
                    e.scroll().contentSize});
            }
        });
    }
    return found;
}

std::optional<ScrollViewState> ViewHost::scrollView(const ScrollViewHandle& handle) const
{
    requireMainThread("ViewHost");
    Element* e = scrollViewOf(handle, *impl_->reconciler);
    if (!e) {
        return std::nullopt;
    }
    return ScrollViewState{handle, e->frame, e->scroll().contentOffset, e->scroll().contentSize};
}

bool ViewHost::setContentOffset(const ScrollViewHandle& handle, Point offset)
{
    requireMainThread("ViewHost");
    return scrollTo(*impl_, scrollViewOf(handle, *impl_->reconciler), offset);
}

} // namespace platform::ui
