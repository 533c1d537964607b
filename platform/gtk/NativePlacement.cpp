#include "platform/gtk/NativePlacement.h"

#include <algorithm>
#include <variant>

namespace platform::gtk {

ui::Rect mappedBounds(const ui::AffineTransform& transform, const ui::Rect& rect)
{
    const ui::Point corners[]
        = {transform.apply({rect.minX(), rect.minY()}), transform.apply({rect.maxX(), rect.minY()}),
            transform.apply({rect.minX(), rect.maxY()}), transform.apply({rect.maxX(), rect.maxY()})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

namespace {

struct Scope {
    ui::AffineTransform transform;
    ui::Rect clip;
    double opacity = 1;
};

bool isEmpty(const ui::Rect& r)
{
    return !(r.width() > 0 && r.height() > 0);
}

} // namespace

std::vector<NativePlacement> nativePlacements(const ui::DisplayList& list, ui::Size window)
{
    std::vector<NativePlacement> out;
    std::vector<Scope> scopes{{ui::AffineTransform::identity(), {{0, 0}, window}, 1}};
    for (const auto& item : list.items()) {
        const Scope& top = scopes.back();
        if (auto clip = std::get_if<ui::DisplayList::PushClip>(&item)) {
            Scope next = top;
            next.clip = top.clip.intersection(mappedBounds(top.transform, clip->path.boundingRect()));
            scopes.push_back(next);
        } else if (auto scroll = std::get_if<ui::DisplayList::PushScroll>(&item)) {
            Scope next = top;
            next.clip = top.clip.intersection(mappedBounds(top.transform, scroll->viewport));
            scopes.push_back(next);
        } else if (auto t = std::get_if<ui::DisplayList::PushTransform>(&item)) {
            Scope next = top;
            next.transform = t->transform.then(top.transform);
            scopes.push_back(next);
        } else if (auto layer = std::get_if<ui::DisplayList::PushLayer>(&item)) {
            Scope next = top;
            next.opacity = top.opacity * layer->opacity;
            scopes.push_back(next);
        } else if (std::holds_alternative<ui::DisplayList::Pop>(item)) {
            if (scopes.size() > 1) {
                scopes.pop_back();
            }
        } else if (auto native = std::get_if<ui::DisplayList::NativeHost>(&item)) {
            if (!native->content || isEmpty(top.clip) || top.opacity <= 0) {
                continue;
            }
            ui::Rect visible = top.clip.intersection(mappedBounds(top.transform, native->rect));
            if (isEmpty(visible)) {
                continue;
            }
            out.push_back({native->content, native->rect, top.transform, visible, top.opacity});
        }
    }
    return out;
}

} // namespace platform::gtk
