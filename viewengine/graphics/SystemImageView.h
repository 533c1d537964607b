#pragma once

#include "viewengine/graphics/GraphicNodeView.h"

namespace vitrane::ui {

// A symbol of the catalogue, named by the node's content (its name when the content is empty),
// at the size of the node's font and image scale; stretched to its frame when the node sets one.
// Drawn in the node's colour, else in the colour around it.
class SystemImageView final : public GraphicNodeView {
public:
    using GraphicNodeView::GraphicNodeView;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "SystemImageView"; }

    // Whether the symbol is stretched: the node, or the first holding variation that sets a
    // frame, has a frame width or height (without a state property) other than a blank node's.
    bool isResizable() const;
    // The node's colour across its variations; none leaves the colour around it.
    std::optional<platform::ui::Color> symbolColor(Appearance appearance = Appearance::light) const;
};

} // namespace vitrane::ui
