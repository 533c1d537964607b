#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/description/Binding.h"
#include "platform/ui/description/View.h"
#include "platform/ui/description/ViewNode.h"
#include "viewengine/controls/ValueControl.h"

namespace vitrane::ui {

class CompositeSettings;
class ContentProvider;
class ViewData;

// A date picker without a label, bound to the selected date of the node's state record and
// showing the parts the node's date components name (none for an empty list). It reacts to the
// date at first display and then to each date that differs from the last it reacted to: the
// node's actions run and its value-changed event is reported with the date in UTC. Reacting only
// to a new date keeps an action that changes the page from re-running itself for ever.
class DatePickerView final : public ValueControl {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    DatePickerView(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry);

    void react(TimePoint date) const;
    void registerStateProperty() const;
    // Writes go through the node, which announces the change.
    platform::ui::Binding<TimePoint> selectedDate() const;

    platform::ui::View body() const;
};

// "2024-03-05 14:07:09 +0000": the moment in UTC, whole seconds.
std::string utcDateText(DatePickerView::TimePoint date);

// The date picker of a node where it stands, with the page's store of the environment.
platform::ui::View datePickerView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::optional<platform::ui::GeometryProxy> geometry = std::nullopt);

} // namespace vitrane::ui
