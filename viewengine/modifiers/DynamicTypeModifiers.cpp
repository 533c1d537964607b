#include "viewengine/modifiers/DynamicTypeModifiers.h"

#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/modifiers/ScrollModifiers.h"
#include "viewengine/node/ViewDataTypes.h"

namespace vitrane::ui {

namespace {

std::optional<DynamicTypeSize> fixedSizeOf(const std::optional<DynamicTypeSizeRange>& range)
{
    if (range && range->rangeType == DynamicTypeSizeRange::RangeType::fixed)
        return range->fixedSize;
    return std::nullopt;
}

} // namespace

DynamicTypeSize environmentDynamicTypeSize(ContentSizeCategory category)
{
    return dynamicTypeSize(category).value_or(DynamicTypeSize::large);
}

DynamicScrollingModifier::DynamicScrollingModifier(DynamicTypeSize dynamicTypeSize, std::shared_ptr<ViewData> data,
    platform::ui::AxisSet axis, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
    , dynamicTypeSize_(dynamicTypeSize)
    , axis_(axis)
{
}

bool DynamicScrollingModifier::isApplicable() const
{
    return resolvedValue(&ViewData::dynamicScrollingBehavior).isEnabled;
}

platform::ui::View DynamicScrollingModifier::body(const platform::ui::View& content) const
{
    const auto behavior = resolvedValue(&ViewData::dynamicScrollingBehavior);
    // Indicators always show here, whatever the node's own setting for its scroll views.
    auto scrolling
        = [&] { return scrollViewModifiers(platform::ui::ScrollView(content, axis_, true), node(), provider()); };
    switch (behavior.scrolling(dynamicTypeSize_)) {
    case DynamicScrollingBehavior::Scrolling::none:
        break;
    case DynamicScrollingBehavior::Scrolling::ifNeeded:
        return platform::ui::ViewThatFits({content, scrolling()}, axis_);
    case DynamicScrollingBehavior::Scrolling::always:
        return scrolling();
    }
    return content;
}

DynamicTypeSizeRangeModifier::DynamicTypeSizeRangeModifier(
    DynamicTypeSize dynamicTypeSize, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
    , dynamicTypeSize_(dynamicTypeSize)
{
}

bool DynamicTypeSizeRangeModifier::isApplicable() const
{
    const auto range = resolvedValue(&ViewData::dynamicTypeSizeRange);
    return fixedSizeOf(range) || (range && range->closedRange());
}

platform::ui::View DynamicTypeSizeRangeModifier::body(const platform::ui::View& content) const
{
    const auto range = resolvedValue(&ViewData::dynamicTypeSizeRange);
    if (auto fixed = fixedSizeOf(range)) {
        auto limited = content.dynamicTypeSize(contentSizeCategory(*fixed));
        return *fixed < dynamicTypeSize_ ? limited.accessibilityShowsLargeContentViewer() : limited;
    }
    if (auto closed = range ? range->closedRange() : std::nullopt) {
        auto limited
            = content.dynamicTypeSize(contentSizeCategory(closed->lowerBound), contentSizeCategory(closed->upperBound));
        return closed->upperBound < dynamicTypeSize_ ? limited.accessibilityShowsLargeContentViewer() : limited;
    }
    return content;
}

platform::ui::View dynamicScrolling(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    platform::ui::AxisSet axis, std::shared_ptr<ContentProvider> contentProvider)
{
    if (!resolvedValue(*data, &ViewData::dynamicScrollingBehavior, *contentProvider).isEnabled)
        return content;
    return modifierView("DynamicScrollingModifier", content,
        [data = std::move(data), axis, contentProvider = std::move(contentProvider)](
            platform::ui::BodyContext& context, const platform::ui::View& inner) {
            context.dependOn(*data);
            const auto size = environmentDynamicTypeSize(context.environment<platform::ui::SizeCategoryKey>());
            return DynamicScrollingModifier(size, data, axis, contentProvider).body(inner);
        });
}

} // namespace vitrane::ui
