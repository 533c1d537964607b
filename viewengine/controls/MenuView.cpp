#include "viewengine/controls/MenuView.h"

#include <utility>

#include "platform/ui/controls/Menu.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

using platform::ui::View;
using MenuSubView = MenuViewDataConfigurator::SubViewProvider::MenuSubView;

MenuStyleModifier::MenuStyleModifier(MenuConfiguration::Style menuStyle)
    : menuStyle(menuStyle)
{
}

View MenuStyleModifier::body(const View& content) const
{
    switch (menuStyle) {
    case MenuConfiguration::Style::button:
        return platform::ui::menuStyle(content, platform::ui::MenuStyle::button);
    case MenuConfiguration::Style::borderlessButton:
        return platform::ui::menuStyle(content, platform::ui::MenuStyle::borderlessButton);
    case MenuConfiguration::Style::default_:
        break;
    }
    return content;
}

MenuIndicatorVisibilityModifier::MenuIndicatorVisibilityModifier(
    MenuConfiguration::IndicatorVisibility indicatorVisibility)
    : indicatorVisibility(indicatorVisibility)
{
}

View MenuIndicatorVisibilityModifier::body(const View& content) const
{
    using V = MenuConfiguration::IndicatorVisibility;
    const auto visibility = indicatorVisibility == V::visible ? platform::ui::Visibility::visible
        : indicatorVisibility == V::hidden                    ? platform::ui::Visibility::hidden
                                                              : platform::ui::Visibility::automatic;
    return platform::ui::menuIndicator(content, visibility);
}

MenuView::MenuView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider)
    : settings_(std::move(settings))
    , data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

View MenuView::body() const
{
    const auto child = [this](MenuSubView place) {
        return compositeView(data_->child(static_cast<std::ptrdiff_t>(place)), contentProvider_);
    };
    // Only the content is in the menu; the label shows where the menu sits.
    View menu = platform::ui::Menu(
        child(MenuSubView::label), {child(MenuSubView::content).environment<EmbeddedInMenuKey>(true)});
    const auto configuration
        = [this] { return resolvedValue(*data_, &ViewData::menuConfiguration, *contentProvider_); };
    menu = MenuStyleModifier(configuration().menuStyle).body(menu);
    menu = MenuIndicatorVisibilityModifier(configuration().indicatorVisibility).body(menu);
    return applyCommonViewBehaviour(menu, data_, contentProvider_, settings_);
}

View menuView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return controlNodeView("MenuView", std::move(data), std::move(contentProvider),
        [](platform::ui::BodyContext&, const std::shared_ptr<CompositeSettings>& settings,
            const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) { return MenuView(settings, node, provider).body(); });
}

} // namespace vitrane::ui
