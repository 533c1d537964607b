#include "viewengine/modifiers/NavigationModifiers.h"

#include "platform/ui/description/NavigationViewStyle.h"
#include "viewengine/engine/EngineGlobals.h"
#include "viewengine/node/ViewDataTypes.h"

namespace vitrane::ui {

std::string resolvedNavigationTitle(const ViewData& data, const ContentProvider& contentProvider)
{
    return resolvedValue(
        data, [&](const ViewData& node) { return node.navigationInfo().title(contentProvider); }, contentProvider);
}

platform::ui::View NavigationModifier::body(const platform::ui::View& content) const
{
    if (Module::renderingMode() == RenderingMode::app)
        return content.navigationBarBackButtonHidden(false);
    return NavigationViewStyleModifier(node(), provider())
        .body(content.navigationTitle(resolvedNavigationTitle(data(), contentProvider())));
}

NavigationTitleModifier::NavigationTitleModifier(std::shared_ptr<ViewData> data,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
    , settings_(std::move(settings))
{
}

bool NavigationTitleModifier::isApplicable() const
{
    // An empty title settles it before the rendering mode is read.
    return !resolvedNavigationTitle(data(), contentProvider()).empty() && Module::renderingMode() == RenderingMode::app;
}

platform::ui::View NavigationTitleModifier::body(const platform::ui::View& content) const
{
    if (!isApplicable())
        return content;
    return content.navigationTitle(resolvedNavigationTitle(data(), contentProvider()));
}

platform::ui::View NavigationViewStyleModifier::body(const platform::ui::View& content) const
{
    switch (resolvedValue([](const ViewData& node) { return node.navigationInfo().viewStyle; })) {
    case NavigationStyle::default_:
        return platform::ui::navigationViewStyle(content, platform::ui::NavigationViewStyle::automatic);
    case NavigationStyle::stack:
        break;
    case NavigationStyle::doubleColumn:
        return platform::ui::navigationViewStyle(content, platform::ui::NavigationViewStyle::doubleColumn);
    }
    return content;
}

} // namespace vitrane::ui
