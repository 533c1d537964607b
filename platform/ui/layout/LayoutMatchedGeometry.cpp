// Views that take the frame of the source of their matched geometry, placed out of their parents'
// turn once the tree is placed.

#include <vector>

#include "platform/ui/layout/LayoutEngine.h"

namespace platform::ui {

void LayoutEngine::applyMatchedGeometry(const std::vector<Element*>& matched)
{
    auto key = [](const Element* e) { return e->modifierAs<MatchedGeometryModifier>(); };
    for (Element* e : matched) {
        const auto* m = key(e);
        if (m->isSource || e->departed) {
            continue;
        }
        const Element* source = nullptr;
        for (const Element* other : matched) {
            const auto* o = key(other);
            if (other != e && o->isSource && !other->departed && o->id == m->id && o->ns == m->ns) {
                source = other;
            }
        }
        if (!source) {
            continue;
        }
        bool takesSize = m->properties != MatchedGeometryProperties::position;
        bool takesPosition = m->properties != MatchedGeometryProperties::size;
        ProposedSize proposal = takesSize ? ProposedSize::of(source->frame.size) : e->placedProposal();
        Size size = sizeThatFits(*e, proposal);
        Point origin = e->frame.origin;
        if (takesPosition) {
            const Rect& s = source->frame;
            origin = {s.minX() + m->anchor.x * s.width() - m->anchor.x * size.width,
                s.minY() + m->anchor.y * s.height() - m->anchor.y * size.height};
        }
        place(*e, origin, proposal);
        // Placed out of its parent's turn: what its ancestors combined may hold its old frame.
        for (Element* a = e->parent; a; a = a->parent) {
            a->clearPreferenceCache();
        }
    }
}

} // namespace platform::ui
