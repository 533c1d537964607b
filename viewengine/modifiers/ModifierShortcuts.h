#pragma once

#include <memory>

#include "platform/ui/description/View.h"

// The modifiers that views apply to themselves, outside the chain, one call each: each builds the
// modifier from the given values and applies its body to the view, nothing more. The accessibility
// shortcuts are in accessibility/AccessibilityModifiers.h, buttonStyleForDataModifier in
// ButtonStyles.h and clippedModifier in ClippedModifier.h.

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

platform::ui::View fontModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
// Named with a lower-case letter like the others: the upper-case name is the modifier's type.
platform::ui::View tavosOnlyKeyboardTypeModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
platform::ui::View imageScaleModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
platform::ui::View navigationModifier(const platform::ui::View& view, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
platform::ui::View navigationTitleModifier(const platform::ui::View& view, std::shared_ptr<ViewData> data,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider);
platform::ui::View scrollClipModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
platform::ui::View scrollTargetModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
platform::ui::View scrollTargetLayoutModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);
platform::ui::View aspectRatioModifier(
    const platform::ui::View& view, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
