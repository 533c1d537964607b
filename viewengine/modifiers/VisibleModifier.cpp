#include "viewengine/modifiers/VisibleModifier.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Whether the page's record under `key` (exactly that key) has this selection.
bool hasSelection(const CompositeSettings* settings, const std::string& key, const std::string& selectionKey)
{
    if (!settings)
        return false;
    auto entry = settings->stateProperties.find(key);
    return entry != settings->stateProperties.end() && entry->second && entry->second->selectionKey == selectionKey;
}

} // namespace

int sizeCategoryRank(ContentSizeCategory category)
{
    const auto rank = static_cast<int>(category);
    return rank <= static_cast<int>(ContentSizeCategory::accessibilityExtraExtraExtraLarge) ? rank : 100;
}

VisibleModifier::VisibleModifier(const DeviceProperties& deviceProperties, ContentSizeCategory sizeCategory,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
    , deviceProperties_(&deviceProperties)
    , sizeCategory_(sizeCategory)
{
}

bool VisibleModifier::isVisible() const
{
    bool visible = !resolvedValue(&ViewData::isHidden);
    if (auto state = stateProperty(); state && state->data.isVisible)
        visible = *state->data.isVisible;

    const CompositeSettings* page = settings().get();
    if (resolvedValue(&ViewData::hideOnExport) && page && page->isExporting.get())
        return false;

    const int rank = sizeCategoryRank(sizeCategory_);
    if (auto larger = resolvedValue(&ViewData::hiddenForSizeCategoryLargerThan);
        larger && rank > sizeCategoryRank(*larger))
        return false;
    if (auto smaller = resolvedValue(&ViewData::hiddenForSizeCategorySmallerThan);
        smaller && rank < sizeCategoryRank(*smaller))
        return false;

    // The selection decides alone; the property key is the node's own, not a variation's.
    const std::string& propertyKey = data().selectionInfo().propertyKey;
    if (auto show = resolvedValue([](const ViewData& node) { return node.selectionInfo().selectionShowKey; });
        !show.empty())
        return hasSelection(page, propertyKey, show);
    if (auto hide = resolvedValue([](const ViewData& node) { return node.selectionInfo().selectionHideKey; });
        !hide.empty())
        return !hasSelection(page, propertyKey, hide);

    const std::string_view orientation
        = deviceProperties_->orientation().get() == DeviceOrientation::portrait ? "Portrait" : "Landscape";
    if (sameIgnoringCase(resolvedValue(&ViewData::hiddenForOrientation), orientation))
        return false;

    if (auto identifier = resolvedValue(&ViewData::showForDataIdentifier); !identifier.empty()) {
        // The provider is asked whatever the node's own flags say.
        const bool hasContent = contentProvider().hasContent(identifier, data());
        return hasContent && visible;
    }
    return visible;
}

platform::ui::View VisibleModifier::body(const platform::ui::View& content) const
{
    return isVisible() ? content : platform::ui::View();
}

platform::ui::View visibleModifier(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, const DeviceProperties& deviceProperties)
{
    return modifierView("VisibleModifier", content,
        [data = std::move(data), contentProvider = std::move(contentProvider), &deviceProperties](
            platform::ui::BodyContext& context, const platform::ui::View& inner) {
            auto settings = context.environment<CompositeSettingsKey>();
            context.dependOn(*data);
            context.dependOn(deviceProperties.orientation());
            if (settings)
                context.dependOn(*settings);
            return VisibleModifier(
                deviceProperties, context.environment<platform::ui::SizeCategoryKey>(), settings, data, contentProvider)
                .body(inner);
        });
}

} // namespace vitrane::ui
