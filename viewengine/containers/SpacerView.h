#pragma once

#include <memory>
#include <optional>

#include "platform/ui/description/Component.h"
#include "platform/ui/description/View.h"

namespace platform::ui {
struct Color;
}

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The node's colour across its variations: a variation decides only when its colour resolves, and
// none when no colour resolves (an unknown name, an empty bound text, the blank colour).
std::optional<platform::ui::Color> resolvedNodeColor(const ViewData& node, const ContentProvider& contentProvider);

// Flexible empty space of at least the node's minimum length (0 is no minimum), with the node's
// colour behind it when that resolves; then the common behaviour.
class SpacerView final : public platform::ui::Component {
public:
    SpacerView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// A separator line across the enclosing stack on the node's colour (black when it does not
// resolve), the colour reaching under the safe areas; then the common behaviour.
class DividerView final : public platform::ui::Component {
public:
    DividerView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

    platform::ui::View body(platform::ui::BodyContext& context) const override;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

} // namespace vitrane::ui
