#pragma once

#include <string>

#include "viewengine/graphics/GraphicNodeView.h"

namespace vitrane::ui {

// A surface filling the space it is given: the node's background drawing, or, when the node asks
// for blur, a translucent material in the colour scheme its blur style forces (else in the one
// around it); the node's background style and colour play no part then. Reports the node's first
// "appeared" event each time it comes on show.
class ColorView final : public GraphicNodeView {
public:
    using GraphicNodeView::GraphicNodeView;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "ColorView"; }
};

// The material surface of a blurred colour view. Nothing here blends with what lies behind the
// window, so it draws the title bar's material fill (Color::material) in the colour scheme of its
// environment; its material and blending mode are kept as given and printed by the description.
class VisualEffectView final : public platform::ui::Component {
public:
    // The title bar's material, blended behind the window: the only surface colour views ask for.
    static constexpr int titlebarMaterial = 3;
    static constexpr int behindWindowBlending = 0;

    VisualEffectView(int material, int blendingMode);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "VisualEffectView"; }
    std::string arguments() const override;

    int material() const { return material_; }
    int blendingMode() const { return blendingMode_; }

private:
    int material_;
    int blendingMode_;
};

} // namespace vitrane::ui
