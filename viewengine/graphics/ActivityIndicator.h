#pragma once

#include "viewengine/graphics/GraphicNodeView.h"

namespace vitrane::ui {

// The spinning activity indicator, turning while the node's own isAnimating (variations aside)
// is true and standing still otherwise. The node's indicator style and colour do not change it.
class ActivityIndicator final : public GraphicNodeView {
public:
    using GraphicNodeView::GraphicNodeView;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "ActivityIndicator"; }
};

} // namespace vitrane::ui
