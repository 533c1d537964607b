#include "viewengine/containers/ContainerSupport.h"

#include <string>
#include <utility>

#include "foundation/coding/RawValues.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/ViewNode.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/ClippedModifier.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/NavigationModifiers.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/provider/ContentProviderConfiguration.h"

namespace vitrane::ui {

std::shared_ptr<CompositeSettings> pageSettings(platform::ui::BodyContext& context, const ViewData& node)
{
    auto settings = context.environment<CompositeSettingsKey>();
    if (!settings) {
        Logger::log(LogType::error,
            "No page settings above a " + std::string(foundation::rawValue(node.viewType())) + " node ("
                + node.identifier().uuidString() + "); it is not shown");
    }
    return settings;
}

std::shared_ptr<ContentProvider> childContentProvider(
    const ViewData& container, const std::shared_ptr<ContentProvider>& contentProvider)
{
    if (!contentProvider)
        return contentProvider;
    ContentProviderConfiguration configuration;
    configuration.productIdentifier = contentProvider->productIdentifier(container);
    return contentProvider->contentProvider(configuration, contentProvider);
}

platform::ui::View childView(std::shared_ptr<ViewData> child, std::shared_ptr<ContentProvider> childProvider)
{
    return viewFactory(std::move(child), std::move(childProvider));
}

std::vector<platform::ui::View> childViewsByPosition(
    const ViewData& node, const std::shared_ptr<ContentProvider>& contentProvider)
{
    auto childProvider = childContentProvider(node, contentProvider);
    return childrenByPosition(
        node, [&](std::shared_ptr<ViewData> child) { return childView(std::move(child), childProvider); });
}

platform::ui::View withStackBackground(const platform::ui::View& stack, const ViewData& node,
    const ContentProvider& contentProvider, const CompositeSettings& settings)
{
    auto fill = backgroundView(node, contentProvider);
    // A stack without a background (most stacks of a page) keeps the background modifier, so that
    // its content keeps its elements when a background comes, but not the clip, the stack and the
    // hidden mark around nothing: three elements and their descriptions fewer for every such stack.
    if (fill.node().kind == platform::ui::ViewKind::empty)
        return stack.background(fill, platform::ui::Alignment::center());
    const double radius = effectiveCornerRadius(node, settings.stateProperties, contentProvider);
    auto background
        = platform::ui::ZStack(platform::ui::Alignment::center(), {std::move(fill)})
              .clipShape(platform::ui::Shape::roundedRectangle(radius, platform::ui::RoundedCornerStyle::continuous),
                  false, true)
              .accessibilityHidden(true);
    return stack.background(background, platform::ui::Alignment::center());
}

platform::ui::View withStackBehaviour(const platform::ui::View& stack, const std::shared_ptr<ViewData>& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    auto view = clippedModifier(stack, node, contentProvider);
    if (const NavigationTitleModifier title(node, settings, contentProvider); title.isApplicable())
        view = title.body(view);
    return applyCommonViewBehaviour(view, node, contentProvider, settings);
}

} // namespace vitrane::ui
