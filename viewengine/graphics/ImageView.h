#pragma once

#include "viewengine/graphics/GraphicNodeView.h"

namespace vitrane::ui {

// The picture the content provider binds to the node's content, stretched to the space it is
// given unless the node's aspect ratio or self-sizing say otherwise; nothing at all (not even the
// common view behaviour) when the node asks for one image class and its content entry declares
// another.
class ImageView final : public GraphicNodeView {
public:
    using GraphicNodeView::GraphicNodeView;

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "ImageView"; }

    // The image-class test: the node's class across its variations is the default, or the entry
    // bound to the node's own content (variations aside) has no class, or one that is no image
    // class, or the same class.
    bool shouldShowImage() const;
};

} // namespace vitrane::ui
