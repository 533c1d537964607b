#include "viewengine/containers/VitraneTabView.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/TabView.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

VitraneTabView::VitraneTabView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

platform::ui::View VitraneTabView::body(platform::ui::BodyContext& context) const
{
    if (!data_ || !contentProvider_)
        return platform::ui::EmptyView();
    context.dependOn(*data_);
    const auto settings = context.environment<CompositeSettingsKey>();
    const StateProperties stateProperties = settings ? settings->stateProperties : StateProperties{};
    std::vector<platform::ui::TabPage> tabs;
    const std::size_t count = data_->views().size();
    tabs.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        tabs.push_back({viewFactory(data_->child(static_cast<std::ptrdiff_t>(index)), contentProvider_),
            tabItemLabel(index, stateProperties)});
    }
    return applyCommonViewBehaviour(platform::ui::TabView(std::move(tabs)), data_, contentProvider_, settings);
}

platform::ui::View VitraneTabView::tabItemLabel(std::size_t index, const StateProperties& stateProperties) const
{
    const auto child = data_->child(static_cast<std::ptrdiff_t>(index));
    const ContentProvider& provider = *contentProvider_;
    platform::ui::View image = imageOf(provider.image(child->content(), *child, stateProperties))
                                   .accessibilityLabel(provider.accessibilityText(*data_, false, stateProperties));
    // Shown as bound, without a lookup of its own.
    platform::ui::View title = platform::ui::Text(provider.text(data_->content(), *data_, stateProperties));
    // The whole label takes the tap, also where its picture is missing or clear.
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, {image, title})
        .contentShape(platform::ui::Shape::rectangle())
        .simultaneousTapGesture([data = data_, contentProvider = contentProvider_] {
            VitraneTabView(data, contentProvider).trackTabSelection();
        });
}

void VitraneTabView::trackTabSelection() const
{
    const auto events = resolvedValue(*data_, &ViewData::userEvents, *contentProvider_);
    const auto selected = std::find_if(events.begin(), events.end(),
        [](const UserEvent& event) { return event.eventTrigger == UserEventTrigger::selected; });
    if (selected == events.end())
        return;
    trackUserEvent(
        *selected, std::map<std::string, std::string>{{"tabTitle", data_->tabTitle()}}, *data_, *contentProvider_);
}

} // namespace vitrane::ui
