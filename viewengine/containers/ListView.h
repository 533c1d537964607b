#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "viewengine/containers/NodeView.h"

namespace platform::ui {
struct Color;
struct ListRow;
} // namespace platform::ui

namespace vitrane::ui {

class ViewBuilders;

// The rows of a list node in a scrolling list that takes all the space offered: one row per
// child, in order and known by position, each through the factory with the list's own provider
// and no geometry, on the list's colour (through its variations) when that resolves. Then the
// common behaviour.
class ListView final : public NodeView {
public:
    using NodeView::NodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

// The rows of a list or form node: one per child, known by position, each through the factory
// with the container's provider unchanged and no geometry, on the given background when there is one.
std::vector<platform::ui::ListRow> childRows(const ViewData& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::optional<platform::ui::Color>& background);

// The list, section, form and disclosure-group views.
void registerListViews(ViewBuilders& builders);

} // namespace vitrane::ui
