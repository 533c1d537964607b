#pragma once

#include <memory>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

// A repeating node: its entries, as a collection node has them but with no product in their
// providers, handed on as siblings (a transparent group), so that the enclosing container lays
// them out as its own children; then the common behaviour.
class RepeatingView final : public CascadingNodeView {
public:
    using CascadingNodeView::CascadingNodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
