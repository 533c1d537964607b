#include "viewengine/controls/ValueControlViews.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "viewengine/actions/StateProperty.h"
#include "viewengine/analytics/Interactable.h"
#include "viewengine/controls/DatePickerView.h"
#include "viewengine/controls/SliderView.h"
#include "viewengine/controls/StepperView.h"
#include "viewengine/controls/ToggleView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::ui {

namespace {
struct ValueChangeReporter final : Interactable { };
} // namespace

void registerStateProperty(CompositeSettings& settings, const ViewData& data)
{
    settings.stateProperties.insert_or_assign(data.statePropertyKey(), data.property());
}

template <typename T>
platform::ui::Binding<T> statePropertyBinding(const std::shared_ptr<ViewData>& data, T StateProperty::*field)
{
    return platform::ui::Binding<T>([data, field] { return (*data->property()).*field; },
        [data, field](T value) {
            auto property = data->property();
            (*property).*field = std::move(value);
            data->setProperty(std::move(property));
        });
}
template platform::ui::Binding<double> statePropertyBinding(const std::shared_ptr<ViewData>&, double StateProperty::*);
template platform::ui::Binding<std::chrono::system_clock::time_point> statePropertyBinding(
    const std::shared_ptr<ViewData>&, std::chrono::system_clock::time_point StateProperty::*);

platform::ui::View valueControlView(platform::ui::View control, const std::optional<platform::ui::Color>& background,
    const std::shared_ptr<ViewData>& data, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings)
{
    if (background)
        control = control.background(platform::ui::View(*background), platform::ui::Alignment::center());
    return applyCommonViewBehaviour(control, data, contentProvider, settings).onAppear([settings, data] {
        registerStateProperty(*settings, *data);
    });
}

void reportValueChanged(const std::vector<UserEvent>& events, const std::string& value, const ViewData& data,
    const ContentProvider& contentProvider)
{
    const auto found = std::find_if(events.begin(), events.end(),
        [](const UserEvent& event) { return event.eventTrigger == UserEventTrigger::valueChanged; });
    if (found != events.end())
        ValueChangeReporter().trackUserEvent(
            *found, std::map<std::string, std::string>{{"value", value}}, data, contentProvider);
}

std::string shortestDecimalText(double value)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

void registerValueControlViews(ViewBuilders& builders)
{
    builders.set(FactoryView::toggleView, [](const ViewArguments& arguments) {
        return toggleView(arguments.data, arguments.contentProvider, arguments.geometry);
    });
    builders.set(FactoryView::sliderView, [](const ViewArguments& arguments) {
        return sliderView(arguments.data, arguments.contentProvider, arguments.geometry);
    });
    builders.set(FactoryView::stepperView, [](const ViewArguments& arguments) {
        return stepperView(arguments.data, arguments.contentProvider, arguments.geometry);
    });
    builders.set(FactoryView::datePickerView, [](const ViewArguments& arguments) {
        return datePickerView(arguments.data, arguments.contentProvider, arguments.geometry);
    });
}

} // namespace vitrane::ui
