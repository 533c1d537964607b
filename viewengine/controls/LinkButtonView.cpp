#include "viewengine/controls/LinkButtonView.h"

#include <utility>

#include "foundation/network/URL.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"

namespace vitrane::ui {

using platform::ui::View;

LinkButtonView::LinkButtonView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ViewData> descriptionView, std::shared_ptr<ViewData> buttonView,
    std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry,
    std::shared_ptr<const platform::UrlOpener> opener)
    : settings_(std::move(settings))
    , data_(std::move(data))
    , descriptionView_(descriptionView ? std::move(descriptionView) : std::make_shared<ViewData>())
    , buttonView_(buttonView ? std::move(buttonView) : std::make_shared<ViewData>())
    , contentProvider_(std::move(contentProvider))
    , geometry_(std::move(geometry))
    , opener_(opener ? std::move(opener) : platform::UrlOpener::web())
{
}

std::string LinkButtonView::linkText() const
{
    return formatTextValue(*data_, settings_ ? settings_->stateProperties : StateProperties{}, *contentProvider_);
}

bool LinkButtonView::isValidLink() const
{
    return opener_->canOpen(linkText());
}

bool LinkButtonView::shouldHide() const
{
    return !isValidLink() && resolvedValue(*this, &ViewData::hidesForInvalidLink);
}

void LinkButtonView::openLink() const
{
    // The opener leaves a text that is not an address alone, and a link opens web addresses only
    // (no folder, no other program); what the application does is not the link's concern.
    const std::string link = linkText();
    if (!opener_->open(link))
        Logger::log(LogType::error,
            "Link not opened: only http and https addresses open (" + foundation::network::redactedURLText(link) + ")");
}

View LinkButtonView::body() const
{
    if (shouldHide())
        return platform::ui::EmptyView();
    const auto self = std::make_shared<const LinkButtonView>(*this);
    const View description = viewFactory(descriptionView_, contentProvider_, geometry_);
    // Beside whatever the button node does with the tap.
    const View button
        = viewFactory(buttonView_, contentProvider_, geometry_).simultaneousTapGesture([self] { self->openLink(); });
    const double spacing = resolvedValue(*this, &ViewData::spacing);
    View stack = resolvedValue(*this, &ViewData::viewLayout) == platform::ui::Axis::horizontal
        ? View(platform::ui::HStack(platform::ui::VerticalAlignment::center, spacing, {description, button}))
        : View(platform::ui::VStack(platform::ui::HorizontalAlignment::leading, spacing, {description, button}));
    if (const auto color = resolvedNodeColor(*data_, *contentProvider_))
        stack = stack.background(View(*color));
    return applyCommonViewBehaviour(stack, data_, contentProvider_, settings_);
}

View linkButtonView(std::shared_ptr<ViewData> data, std::shared_ptr<ViewData> descriptionView,
    std::shared_ptr<ViewData> buttonView, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("LinkButtonView", std::move(data), std::move(contentProvider),
        [descriptionView = std::move(descriptionView), buttonView = std::move(buttonView),
            geometry = std::move(geometry)](platform::ui::BodyContext&,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            return LinkButtonView(settings, node, descriptionView, buttonView, provider, geometry).body();
        });
}

} // namespace vitrane::ui
