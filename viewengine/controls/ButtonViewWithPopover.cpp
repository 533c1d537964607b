#include "viewengine/controls/ButtonViewWithPopover.h"

#include <utility>

#include "platform/ui/controls/Button.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/controls/ButtonView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/PresentingControlViews.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

using platform::ui::View;

ButtonViewWithPopover::ButtonViewWithPopover(std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<ViewData> data, std::optional<platform::ui::GeometryProxy> geometry,
    platform::ui::State<bool> popoverDisplayed, std::shared_ptr<CompositeSettings> settings)
    : contentProvider_(std::move(contentProvider))
    , data_(std::move(data))
    , geometry_(std::move(geometry))
    , popoverDisplayed_(std::move(popoverDisplayed))
    , settings_(std::move(settings))
{
}

void ButtonViewWithPopover::performTap() const
{
    popoverDisplayed_.set(true);
    // Once on, the page's spacers stay shown; nothing here switches them off again.
    settings_->viewVisibility.modify([](auto& visibility) { visibility.insert_or_assign("showSpacers", true); });
}

void ButtonViewWithPopover::announceDismissal() const
{
    const auto& tags = data_->viewTags();
    if (!tags.empty())
        settings_->viewDismissalPublisher.send(tags.front());
}

View ButtonViewWithPopover::body() const
{
    const auto self = std::make_shared<const ButtonViewWithPopover>(*this);
    auto content = [self, shown = firstNodeOrBlank(data_->popoverViews())] {
        return compositeView(shown, self->contentProvider_)
            .environment<CompositeSettingsKey>(self->settings_)
            .onDisappear([self] { self->announceDismissal(); });
    };
    // The control's own action does nothing: the tap beside it opens the popover. Transparent
    // parts of the label take taps too.
    const View control = platform::ui::Button(
        buttonLabel(*data_, contentProvider_).contentShape(platform::ui::Shape::rectangle()), [] {})
                             .popover(popoverDisplayed_.binding(), std::move(content), platform::ui::Edge::bottom)
                             .simultaneousTapGesture([self] { self->performTap(); });
    return buttonLook(control, data_, contentProvider_, settings_);
}

View buttonViewWithPopover(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry, bool popoverDisplayed)
{
    return controlNodeView("ButtonViewWithPopover", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry), popoverDisplayed](platform::ui::BodyContext& context,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            return ButtonViewWithPopover(provider, node, geometry, context.state<bool>(popoverDisplayed), settings)
                .body();
        });
}

} // namespace vitrane::ui
