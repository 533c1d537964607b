#pragma once

#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// Clips the view to the node's clip shape, sized to the view, while the node asks for clipping;
// the edge is antialiased as the clip style says. Both values are read through the variations
// at each evaluation.
class ClippedModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;

    platform::ui::View body(const platform::ui::View& content) const override;
};

// The view wearing a ClippedModifier for its node.
platform::ui::View clippedModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
