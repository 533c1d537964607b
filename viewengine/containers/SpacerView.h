#pragma once

#include <memory>
#include <optional>

#include "viewengine/containers/NodeView.h"

namespace platform::ui {
struct Color;
}

namespace vitrane::ui {

// The node's colour across its variations: a variation decides only when its colour resolves, and
// none when no colour resolves (an unknown name, an empty bound text, the blank colour).
std::optional<platform::ui::Color> resolvedNodeColor(const ViewData& node, const ContentProvider& contentProvider);

// Flexible empty space of at least the node's minimum length (0 is no minimum), with the node's
// colour behind it when that resolves; then the common behaviour.
class SpacerView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

// A separator line across the enclosing stack on the node's colour (black when it does not
// resolve), the colour reaching under the safe areas; then the common behaviour.
class DividerView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

} // namespace vitrane::ui
