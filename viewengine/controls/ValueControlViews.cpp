#include "viewengine/controls/ValueControlViews.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "viewengine/analytics/Interactable.h"
#include "viewengine/controls/DatePickerView.h"
#include "viewengine/controls/SliderView.h"
#include "viewengine/controls/StepperView.h"
#include "viewengine/controls/ToggleView.h"
#include "viewengine/factory/ViewFactory.h"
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
