#include "platform/gtk/NativePlacement.h"

#include <algorithm>
#include <variant>

namespace platform::gtk {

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
            next.clip = top.clip.intersection(top.transform.apply(clip->path.boundingRect()));
            scopes.push_back(next);
        } else if (auto scroll = std::get_if<ui::DisplayList::PushScroll>(&item)) {
            Scope next = top;
            next.clip = top.clip.intersection(top.transform.apply(scroll->viewport));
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
            ui::Rect visible = top.clip.intersection(top.transform.apply(native->rect));
            if (isEmpty(visible)) {
                continue;
            }
            out.push_back({native->content, native->rect, top.transform, visible, top.opacity});
        }
    }
    return out;
}

} // namespace platform::gtk
