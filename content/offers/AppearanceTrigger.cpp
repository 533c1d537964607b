#include "content/offers/AppearanceTrigger.h"

#include <utility>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/actions/Action.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::core {

namespace pui = platform::ui;

AppearanceTrigger::AppearanceTrigger(
    pui::View content, std::function<void()> onAppearAction, std::function<void()> onDisappearAction)
    : content_(std::move(content))
    , onAppearAction_(std::move(onAppearAction))
    , onDisappearAction_(std::move(onDisappearAction))
{
}

pui::View AppearanceTrigger::body(pui::BodyContext& context) const
{
    const auto direction = context.environment<ui::ParentVerticalScrollDirectionKey>();
    auto shown = content_
                     .onAppear([action = onAppearAction_] {
                         if (action)
                             action();
                     })
                     .onDisappear([direction, action = onDisappearAction_] {
                         if (action && direction.get() == ui::ParentVerticalScrollDirection::up)
                             action();
                     });
    return pui::LazyVStack(pui::HorizontalAlignment::center, std::nullopt, {}, {std::move(shown)});
}

AppearanceTriggerView::AppearanceTriggerView(
    OffersFilterData offerFilterData, std::shared_ptr<ui::ContentProvider> contentProvider)
    : offerFilterData_(std::move(offerFilterData))
    , contentProvider_(std::move(contentProvider))
{
}

pui::View AppearanceTriggerView::body(pui::BodyContext& context) const
{
    const auto settings = context.environment<ui::CompositeSettingsKey>();
    const auto run = [settings, provider = contentProvider_](const std::vector<ui::Action>& actions) {
        return [settings, provider, actions] {
            if (!actions.empty())
                ui::performActions(actions, settings, provider);
        };
    };
    pui::View marker = pui::ShapeView(pui::Shape::rectangle()).fill(pui::Color::clear());
    return pui::makeView<AppearanceTrigger>(marker.frame(1, 1), run(offerFilterData_.onAppearFromTopActions),
        run(offerFilterData_.onDisappearToTopActions));
}

} // namespace vitrane::core
