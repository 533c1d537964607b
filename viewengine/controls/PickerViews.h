#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"

// The views of picker nodes: the platform's picker control in one of its styles, or the engine's
// own row, column or grid of option cells drawn from the node's templates.
namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class PickerViewManager;
class ViewBuilders;
class ViewData;
enum class PickerViewStyle;

// The platform picker style of a picker style; `custom` leaves the content as it is.
platform::ui::View pickerViewStyleModifier(const platform::ui::View& content, PickerViewStyle style);

// The hint of the option at a 0-based position among `count`: "2 of 5" for the second of five,
// looked up as one translatable text.
std::string pickerOptionHint(std::ptrdiff_t index, std::size_t count);

// Each builds its manager when made; the manager restores the selection from the page.
platform::ui::View systemPickerView(const std::shared_ptr<PickerViewManager>& manager,
    const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings);
platform::ui::View customPickerView(const std::shared_ptr<PickerViewManager>& manager,
    const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings, platform::ui::ContentSizeCategory sizeCategory);

// The view of a picker node where it stands: upgrades the node's templates, then draws the custom
// picker when the node's own style is `custom` (variations do not switch it), else the system one.
platform::ui::View pickerView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

void registerPickerViews(ViewBuilders& builders);

} // namespace vitrane::ui
