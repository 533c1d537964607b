#include "viewengine/modifiers/ModifierShortcuts.h"

#include <utility>

#include "viewengine/modifiers/FontModifiers.h"
#include "viewengine/modifiers/NavigationModifiers.h"
#include "viewengine/modifiers/ScrollModifiers.h"
#include "viewengine/modifiers/SpacingModifiers.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

template <typename Modifier, typename... Values> View shortcutApplied(const View& view, Values&&... values)
{
    return Modifier(std::forward<Values>(values)...).body(view);
}

} // namespace

View fontModifier(const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<FontModifier>(view, std::move(data), std::move(contentProvider));
}

View tavosOnlyKeyboardTypeModifier(
    const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<TavosOnlyKeyboardTypeModifier>(view, std::move(data), std::move(contentProvider));
}

View imageScaleModifier(
    const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<ImageScaleModifier>(view, std::move(data), std::move(contentProvider));
}

View navigationModifier(const View& view, std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<NavigationModifier>(view, std::move(settings), std::move(data), std::move(contentProvider));
}

View navigationTitleModifier(const View& view, std::shared_ptr<ViewData> data,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<NavigationTitleModifier>(
        view, std::move(data), std::move(settings), std::move(contentProvider));
}

View scrollClipModifier(
    const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<ScrollClipModifier>(view, std::move(data), std::move(contentProvider));
}

View scrollTargetModifier(
    const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<ScrollTargetModifier>(view, std::move(data), std::move(contentProvider));
}

View scrollTargetLayoutModifier(
    const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<ScrollTargetLayoutModifier>(view, std::move(data), std::move(contentProvider));
}

View aspectRatioModifier(
    const View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return shortcutApplied<AspectRatioModifier>(view, std::move(data), std::move(contentProvider));
}

} // namespace vitrane::ui
