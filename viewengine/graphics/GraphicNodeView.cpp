#include "viewengine/graphics/GraphicNodeView.h"

#include <algorithm>
#include <utility>

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

GraphicNodeView::GraphicNodeView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , geometry_(std::move(geometry))
{
}

std::shared_ptr<CompositeSettings> GraphicNodeView::observe(platform::ui::BodyContext& context) const
{
    context.dependOn(*data_);
    return context.environment<CompositeSettingsKey>();
}

platform::ui::View GraphicNodeView::withCommonBehaviour(
    const platform::ui::View& content, const std::shared_ptr<CompositeSettings>& settings) const
{
    return applyCommonViewBehaviour(content, data_, contentProvider_, settings);
}

std::optional<platform::ui::Color> GraphicNodeView::resolvedColor(NodeColor which, Appearance appearance) const
{
    return resolvedValue(*this, [&](const ViewData& node) {
        return (which == NodeColor::color ? node.color() : node.stroke()).color(contentProvider(), appearance);
    });
}

platform::ui::View GraphicNodeView::reportingAppearance(const platform::ui::View& view) const
{
    return view.onAppear([node = data_, provider = contentProvider_] {
        const auto events = resolvedValue(*node, &ViewData::userEvents, *provider);
        const auto appeared = std::find_if(events.begin(), events.end(),
            [](const UserEvent& event) { return event.eventTrigger == UserEventTrigger::appeared; });
        if (appeared != events.end())
            AnalyticsStub::track(*appeared, *node, *provider);
    });
}

Appearance environmentAppearance(platform::ui::BodyContext& context)
{
    return context.environment<platform::ui::ColorSchemeKey>() == platform::ui::ColorScheme::dark ? Appearance::dark
                                                                                                  : Appearance::light;
}

} // namespace vitrane::ui
