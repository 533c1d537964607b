#pragma once

#include <memory>
#include <string>

#include "viewengine/modifiers/QVModifier.h"

namespace vitrane::ui {

// The title a node gives its navigation bar: the text bound to its title binding, through its
// variations; empty without a binding.
std::string resolvedNavigationTitle(const ViewData& data, const ContentProvider& contentProvider);

// What a navigation view or link puts on its navigation bar. In the player the back button is
// shown and nothing else set; on a design canvas the node's title (even an empty one) and its
// navigation-view style.
class NavigationModifier final : public QVModifierWithSettings {
public:
    using QVModifierWithSettings::QVModifierWithSettings;
    platform::ui::View body(const platform::ui::View& content) const override;
};

// The title that a stack or scroll view gives the navigation bar it is shown under: only in the
// player, and only a non-empty one.
class NavigationTitleModifier final : public QVModifier {
public:
    NavigationTitleModifier(std::shared_ptr<ViewData> data, std::shared_ptr<CompositeSettings> settings,
        std::shared_ptr<ContentProvider> contentProvider);

    const std::shared_ptr<CompositeSettings>& settings() const { return settings_; }
    bool isApplicable() const override;
    platform::ui::View body(const platform::ui::View& content) const override;

private:
    std::shared_ptr<CompositeSettings> settings_;
};

// The navigation-view style the node asks for; a stack style sets none.
class NavigationViewStyleModifier final : public QVModifier {
public:
    using QVModifier::QVModifier;
    platform::ui::View body(const platform::ui::View& content) const override;
};

} // namespace vitrane::ui
