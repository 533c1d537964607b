#include "viewengine/controls/SliderView.h"

#include <utility>

#include "platform/ui/controls/Slider.h"
#include "viewengine/actions/Action.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/PresentingControlViews.h"
#include "viewengine/controls/ValueControlViews.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {
// The first node of a label list, or a blank node, as the factory makes it.
View sliderLabel(const ViewDataList& list, const std::shared_ptr<ContentProvider>& contentProvider)
{
    return viewFactory(firstNodeOrBlank(list), contentProvider);
}
} // namespace

SliderView::SliderView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry, std::shared_ptr<ViewData> data)
    : ValueControl(std::move(settings), std::move(data), std::move(contentProvider), std::move(geometry))
{
}

void SliderView::editingChanged(bool editing) const
{
    if (editing)
        return;
    performActions(data_->actions(), settings_, contentProvider_);
    if (!(resolvedValue(*this, &ViewData::step) > 0))
        return;
    reportValueChanged(
        resolvedValue(*this, &ViewData::userEvents), shortestDecimalText(value().get()), *data_, *contentProvider_);
}

void SliderView::registerStateProperty() const
{
    vitrane::ui::registerStateProperty(*settings_, *data_);
}

platform::ui::Binding<double> SliderView::value() const
{
    return statePropertyBinding(data_, &StateProperty::sliderValue);
}

View SliderView::body() const
{
    const auto self = std::make_shared<const SliderView>(*this);
    const platform::ui::SliderLabels labels{sliderLabel(data_->sliderLabels(), contentProvider_),
        sliderLabel(data_->sliderMinLabels(), contentProvider_),
        sliderLabel(data_->sliderMaxLabels(), contentProvider_)};
    const auto range = resolvedValue(*this, [](const ViewData& node) { return valueRange(node); });
    View control;
    if (range) {
        const double step = resolvedValue(*this, &ViewData::step);
        control = platform::ui::Slider(
            value(), range->lowerBound, range->upperBound, step > 0 ? std::optional<double>(step) : std::nullopt,
            [self](bool editing) { self->editingChanged(editing); }, labels);
    } else {
        // No range to move in: the stored value stays as it is.
        const double stored = data_->property()->sliderValue;
        control = platform::ui::Slider(
            platform::ui::Binding<double>::constant(stored), stored, stored, std::nullopt, {}, labels)
                      .disabled();
    }
    return valueControlView(control, resolvedNodeColor(*data_, *contentProvider_), data_, contentProvider_, settings_);
}

View sliderView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("SliderView", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry)](platform::ui::BodyContext&, const std::shared_ptr<CompositeSettings>& settings,
            const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& provider) {
            return SliderView(settings, provider, geometry, node).body();
        });
}

} // namespace vitrane::ui
