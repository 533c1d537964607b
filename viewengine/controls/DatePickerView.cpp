#include "viewengine/controls/DatePickerView.h"

#include <array>
#include <ctime>
#include <utility>

#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/description/Primitives.h"
#include "viewengine/actions/Action.h"
#include "viewengine/controls/ControlNodeView.h"
#include "viewengine/controls/ValueControlViews.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

using platform::ui::View;

std::string utcDateText(DatePickerView::TimePoint date)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts))
        return {};
    std::array<char, 64> text{};
    const auto length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return {text.data(), length};
}

DatePickerView::DatePickerView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry)
    : ValueControl(std::move(settings), std::move(data), std::move(contentProvider), std::move(geometry))
{
}

void DatePickerView::react(TimePoint date) const
{
    performActions(data_->actions(), settings_, contentProvider_);
    reportValueChanged(data_->userEvents(), utcDateText(date), *data_, *contentProvider_);
}

void DatePickerView::registerStateProperty() const
{
    vitrane::ui::registerStateProperty(*settings_, *data_);
}

platform::ui::Binding<DatePickerView::TimePoint> DatePickerView::selectedDate() const
{
    return statePropertyBinding(data_, &StateProperty::selectedDate);
}

View DatePickerView::body() const
{
    const auto self = std::make_shared<const DatePickerView>(*this);
    const auto components = datePickerComponents(*data_).value_or(DatePickerComponents{});
    const TimePoint date = data_->property()->selectedDate;
    View picker = platform::ui::DatePicker(platform::ui::EmptyView(), selectedDate(),
        platform::ui::DatePickerComponents{components.date, components.hourAndMinute})
                      .onChange<TimePoint>(
                          date, [self](const TimePoint&, const TimePoint& now) { self->react(now); }, true);
    // This control reads its node as stored, variations aside.
    return valueControlView(picker, data_->color().color(*contentProvider_), data_, contentProvider_, settings_);
}

View datePickerView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry)
{
    return controlNodeView("DatePickerView", std::move(data), std::move(contentProvider),
        [geometry = std::move(geometry)](platform::ui::BodyContext&, const std::shared_ptr<CompositeSettings>& settings,
            const std::shared_ptr<ViewData>& node, const std::shared_ptr<ContentProvider>& provider) {
            return DatePickerView(settings, node, provider, geometry).body();
        });
}

} // namespace vitrane::ui
