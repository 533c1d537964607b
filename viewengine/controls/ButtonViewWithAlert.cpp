#include "viewengine/controls/ButtonViewWithAlert.h"

#include <utility>

#include "platform/ui/controls/Button.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/actions/Action.h"
#include "viewengine/controls/ButtonView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/PresentingControlViews.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::View;

ButtonViewWithAlert::ButtonViewWithAlert(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ContentProvider> contentProvider, std::shared_ptr<ViewData> data,
    platform::ui::State<bool> alertDisplayed, std::optional<platform::ui::GeometryProxy> geometry)
    : settings_(std::move(settings))
    , contentProvider_(std::move(contentProvider))
    , data_(std::move(data))
    , alertDisplayed_(std::move(alertDisplayed))
    , geometry_(std::move(geometry))
{
}

platform::ui::Text ButtonViewWithAlert::alertText(const ViewData& node) const
{
    // Shown as it resolves, without a look-up in the localised strings; the attributes are the
    // node's own.
    platform::ui::Text text(formatTextValue(node, settings_->stateProperties, *contentProvider_));
    text = text.baselineOffset(node.baselineOffset()).kerning(node.kerning());
    // A colour that does not resolve leaves the line in the text's own colour.
    if (node.useUnderline())
        text = text.underline(true, node.underlineColor().color(*contentProvider_));
    if (node.useStrikethrough())
        text = text.strikethrough(true, node.strikethroughColor().color(*contentProvider_));
    return text;
}

ButtonViewWithAlert::Alert ButtonViewWithAlert::makeAlert() const
{
    const AlertInfo& info = data_->alertInfo();
    const auto primary = firstNodeOrBlank(info.primaryButtonViewData);
    Alert alert{
        alertText(*firstNodeOrBlank(info.titleViewData)), alertText(*firstNodeOrBlank(info.messageViewData)), {}};
    const auto run = [settings = settings_, provider = contentProvider_](std::vector<Action> actions) {
        return [settings, provider, actions = std::move(actions)] { performActions(actions, settings, provider); };
    };
    if (info.secondaryButtonViewData.empty()) {
        alert.buttons.push_back({alertText(*primary), platform::ui::ButtonRole::none, run(primary->actions())});
        return alert;
    }
    alert.buttons.push_back({alertText(*primary), platform::ui::ButtonRole::none, run(info.primaryActions)});
    alert.buttons.push_back({alertText(*firstNodeOrBlank(info.secondaryButtonViewData)), platform::ui::ButtonRole::none,
        run(info.secondaryActions)});
    return alert;
}

View ButtonViewWithAlert::body() const
{
    Alert alert = makeAlert();
    // The control's own action does nothing: the tap beside it, which also sees taps the label's
    // own controls take, opens the alert. Disabling the control turns that tap off too.
    const View control = platform::ui::Button(buttonLabel(*data_, contentProvider_), [] {})
                             .alert(alert.title, alertDisplayed_.binding(), std::move(alert.buttons), alert.message)
                             .simultaneousTapGesture([shown = alertDisplayed_] { shown.set(true); });
    return buttonLook(control, data_, contentProvider_, settings_);
}

View buttonViewWithAlert(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry, bool alertDisplayed)
{
    return controlNodeView("ButtonViewWithAlert", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry), alertDisplayed](platform::ui::BodyContext& context,
            const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewData>& node,
            const std::shared_ptr<ContentProvider>& provider) {
            return ButtonViewWithAlert(settings, provider, node, context.state<bool>(alertDisplayed), geometry).body();
        });
}

} // namespace vitrane::ui
