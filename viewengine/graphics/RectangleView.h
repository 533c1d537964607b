#pragma once

#include "viewengine/graphics/GraphicNodeView.h"

namespace vitrane::ui {

// A rectangle (its corners rounded by the node's corner radius, which the page's state can
// override) or a capsule, filled by the node's background style, with an outline in the node's
// stroke colour and width where that colour resolves. Reports the node's first "appeared" event
// each time it comes on show.
class RectangleView final : public GraphicNodeView {
public:
    using GraphicNodeView::GraphicNodeView;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "RectangleView"; }
};

} // namespace vitrane::ui
