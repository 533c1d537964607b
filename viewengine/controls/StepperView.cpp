#include "viewengine/controls/StepperView.h"

#include <utility>

#include "platform/ui/controls/Stepper.h"
#include "viewengine/actions/Action.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/ValueControlViews.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::View;

StepperView::StepperView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry)
    : ValueControl(std::move(settings), std::move(data), std::move(contentProvider), std::move(geometry))
{
}

void StepperView::editingChanged(bool editing) const
{
    if (editing)
        return;
    performActions(data_->actions(), settings_, contentProvider_);
    reportValueChanged(
        resolvedValue(*this, &ViewData::userEvents), shortestDecimalText(value().get()), *data_, *contentProvider_);
}

void StepperView::registerStateProperty() const
{
    vitrane::ui::registerStateProperty(*settings_, *data_);
}

platform::ui::Binding<double> StepperView::value() const
{
    return statePropertyBinding(data_, &StateProperty::stepperValue);
}

View StepperView::body() const
{
    const auto self = std::make_shared<const StepperView>(*this);
    std::string title = contentProvider_->text(data_->name(), *data_, settings_->stateProperties);
    const auto range = resolvedValue(*this, [](const ViewData& node) { return valueRange(node); });
    View control;
    if (range) {
        const double step = resolvedValue(*this, &ViewData::step);
        // A step below 0 would make a raise lower the value past the range.
        control = platform::ui::Stepper(std::move(title), value(), range->lowerBound, range->upperBound,
            step >= 0 ? step : 0, [self](bool editing) { self->editingChanged(editing); });
    } else {
        // No range to move in: the stored value stays as it is.
        const double stored = data_->property()->stepperValue;
        control = platform::ui::Stepper(
            std::move(title), platform::ui::Binding<double>::constant(stored), stored, stored, 0)
                      .disabled();
    }
    return valueControlView(control, resolvedNodeColor(*data_, *contentProvider_), data_, contentProvider_, settings_);
}

View stepperView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("StepperView", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry)](platform::ui::BodyContext&, const std::shared_ptr<CompositeSettings>& settings,
            const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& provider) {
            return StepperView(settings, node, provider, geometry).body();
        });
}

} // namespace vitrane::ui
