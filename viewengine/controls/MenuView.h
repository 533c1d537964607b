#pragma once

#include <memory>

#include "platform/ui/description/View.h"
#include "viewengine/properties/MenuConfiguration.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// The look of a menu: the default look leaves the menu alone.
class MenuStyleModifier {
public:
    explicit MenuStyleModifier(MenuConfiguration::Style menuStyle);
    platform::ui::View body(const platform::ui::View& content) const;

    MenuConfiguration::Style menuStyle;
};

// Whether a menu shows the mark that says it opens a menu.
class MenuIndicatorVisibilityModifier {
public:
    explicit MenuIndicatorVisibilityModifier(MenuConfiguration::IndicatorVisibility indicatorVisibility);
    platform::ui::View body(const platform::ui::View& content) const;

    MenuConfiguration::IndicatorVisibility indicatorVisibility;
};

// A pull-down menu of a menu node: its first child (as stored) is the label, its second the
// content; missing children show as blank nodes and further ones are never shown. The node's
// configuration, through its variations, chooses the look and the indicator. The menu keeps no
// state and runs nothing itself: the items and the common behaviour do.
class MenuView final {
public:
    MenuView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider);

    const ViewData& data() const { return *data_; }
    const ContentProvider& contentProvider() const { return *contentProvider_; }

    platform::ui::View body() const;

private:
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
};

// The menu of a node where it stands, with the page's store from the environment.
platform::ui::View menuView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider);

} // namespace vitrane::ui
