#include "viewengine/controls/ButtonViewWithAppIdentifier.h"

#include <string>
#include <utility>

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/controls/ButtonView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

using platform::ui::View;

ButtonViewWithAppIdentifier::ButtonViewWithAppIdentifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<ViewData> data,
    std::optional<platform::ui::GeometryProxy> geometry)
    : settings_(std::move(settings))
    , contentProvider_(std::move(contentProvider))
    , data_(std::move(data))
    , geometry_(std::move(geometry))
{
}

void ButtonViewWithAppIdentifier::handleTap() const
{
    reportTappedEvent(*this, data_, contentProvider_);
    // The kiosk installs no launcher: the identifier is resolved, and starting the application it
    // names is left to whoever provides one.
    [[maybe_unused]] const std::string application = resolvedValue(*this, &ViewData::externalAppIdentifier);
}

View ButtonViewWithAppIdentifier::body() const
{
    const auto self = std::make_shared<const ButtonViewWithAppIdentifier>(*this);
    // The control's own action does nothing: the tap beside it, which also sees taps the label's
    // own controls take, does the work.
    const auto tap = [self] { self->handleTap(); };
    const View control = platform::ui::Button(buttonLabel(*data_, contentProvider_), [] {})
                             .simultaneousTapGesture(tap)
                             .accessibilityAction(platform::ui::AccessibilityActionKind::activate, tap);
    return buttonLook(control, data_, contentProvider_, settings_);
}

View buttonViewWithAppIdentifier(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("ButtonViewWithAppIdentifier", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry)](platform::ui::BodyContext&, const std::shared_ptr<CompositeSettings>& settings,
            const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& provider) {
            return ButtonViewWithAppIdentifier(settings, provider, node, geometry).body();
        });
}

} // namespace vitrane::ui
