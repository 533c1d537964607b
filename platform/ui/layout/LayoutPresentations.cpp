// The surfaces of presentations above the window, placed once the tree is: sheets, covers and
// dialogs over the whole window, a popover beside its presenter, kept inside the window.

#include <algorithm>
#include <vector>

#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/runtime/Reconciler.h"

namespace platform::ui {

void LayoutEngine::placePresentations(const std::vector<Element*>& presenters)
{
    constexpr double margin = 8;
    for (Element* presenter : presenters) {
        Element* surface = Reconciler::presentedSurface(*presenter);
        if (!surface) {
            continue;
        }
        const auto* p = presenter->modifierAs<PresentationModifier>();
        if (p->kind != PresentationKind::popover) {
            place(*surface, {0, 0}, ProposedSize::of(windowSize_));
            continue;
        }
        Size room{std::max(0.0, windowSize_.width - 2 * margin), std::max(0.0, windowSize_.height - 2 * margin)};
        Size size = sizeThatFits(*surface, ProposedSize::unspecified());
        ProposedSize proposal = ProposedSize::unspecified();
        if (size.width > room.width || size.height > room.height) {
            proposal = {std::min(size.width, room.width), std::min(size.height, room.height)};
            size = sizeThatFits(*surface, proposal);
        }
        Rect anchor = presenter->children.empty() ? presenter->frame : presenter->children[0]->frame;
        Point origin{anchor.midX() - size.width / 2, anchor.maxY() + margin};
        switch (p->arrowEdge) {
        case Edge::top:
            origin.y = anchor.minY() - margin - size.height;
            break;
        case Edge::leading:
            origin = {anchor.minX() - margin - size.width, anchor.midY() - size.height / 2};
            break;
        case Edge::trailing:
            origin = {anchor.maxX() + margin, anchor.midY() - size.height / 2};
            break;
        case Edge::bottom:
            break;
        }
        origin.x = std::clamp(origin.x, margin, std::max(margin, windowSize_.width - margin - size.width));
        origin.y = std::clamp(origin.y, margin, std::max(margin, windowSize_.height - margin - size.height));
        place(*surface, origin, proposal);
    }
}

} // namespace platform::ui
