#pragma once

#include <memory>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// Three tiles (two side by side above the third, or one scrolling row above the node's text-size
// cut-off) between an optional top and bottom accessory; a tapped tile grows into its overlay,
// which stands over everything as a modal page while the other tiles move out. A view-presentation
// action aimed at the node expands the first tile or collapses, and the overlay collapses by
// writing false to its presentation binding. All state and side effects live in the view's
// BentoViewModel, kept for as long as the view keeps its identity; every expansion and collapse
// runs in one animation of the node's expansion animation.
class BentoView final : public platform::ui::Component {
public:
    BentoView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
