#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"

namespace platform::ui {
enum class ContentSizeCategory : std::uint8_t;
}

namespace vitrane::ui {

// Any view as the runtime's type-erased view, where branches of different kinds must give one.
platform::ui::View eraseToAnyView(platform::ui::View view);

// A vertical stack, lazy or eager; pinned section views apply only to the lazy one.
platform::ui::View DynamicVStack(platform::ui::HorizontalAlignment alignment, std::optional<double> spacing,
    bool isLazy, std::function<std::vector<platform::ui::View>()> content, platform::ui::PinnedViews pinnedViews = {});

// A horizontal stack, lazy or eager, that turns into a vertical one while the reader's text size
// is above `layoutVerticallyForSizeCategoryLargerThan` (top alignment becoming leading, bottom
// trailing, anything else centre).
platform::ui::View DynamicHStack(platform::ui::VerticalAlignment alignment, std::optional<double> spacing, bool isLazy,
    std::optional<platform::ui::ContentSizeCategory> layoutVerticallyForSizeCategoryLargerThan,
    std::function<std::vector<platform::ui::View>()> content);

} // namespace vitrane::ui
