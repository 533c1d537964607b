#include "platform/ui/controls/DatePicker.h"

#include <cstdio>
#include <optional>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/CalendarText.h"
#include "platform/ui/controls/Tint.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Transaction.h"

namespace platform::ui {

namespace {

constexpr double cell = 36;

std::string twoDigits(int v)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", v);
    return buffer;
}

struct Month {
    int year = 2000;
    int month = 1;
    friend bool operator==(const Month&, const Month&) = default;
    Month next(int by) const
    {
        int index = year * 12 + (month - 1) + by;
        return {index / 12, index % 12 + 1};
    }
};

// The calendar of a month with the chosen day marked, and the time row.
View calendar(const std::shared_ptr<const CalendarText>& shared, const Binding<DatePicker::TimePoint>& selection,
    DatePickerComponents components, const State<std::optional<Month>>& shownMonth, Color accent)
{
    const CalendarText& text = *shared;
    CivilTime chosen = text.civil(selection.get());
    Month month = shownMonth->value_or(Month{chosen.year, chosen.month});
    // Handlers run later: they keep the calendar alive.
    auto choose = [selection, shared](CivilTime t) {
        DatePicker::TimePoint when = shared->moment(t);
        if (when != selection.get()) {
            selection.set(when);
        }
    };
    std::vector<View> rows;
    if (components.date) {
        auto go = [shownMonth, month](int by) { return [shownMonth, month, by] { shownMonth.set(month.next(by)); }; };
        rows.push_back(HStack(VerticalAlignment::center, 8,
            {Text(text.monthTitle(month.year, month.month)).font(Font::headline()).id("month"), Spacer(),
                buttonStyle(Button("‹", go(-1)), ButtonStyle::borderless()).id("previousMonth"),
                buttonStyle(Button("›", go(1)), ButtonStyle::borderless()).id("nextMonth")}));

        int first = text.firstDayOfWeek();
        auto symbols = text.weekdaySymbols();
        std::vector<View> names;
        for (int i = 0; i < 7; ++i) {
            names.push_back(Text(symbols[static_cast<std::size_t>((first - 1 + i) % 7)])
                                .font(Font::caption())
                                .foregroundColor(Color::secondaryLabel())
                                .frame(cell, std::nullopt));
        }
        rows.push_back(HStack(VerticalAlignment::center, 0, names));

        int lead = (text.weekdayOfFirst(month.year, month.month) - first + 7) % 7;
        int days = text.daysInMonth(month.year, month.month);
        bool chosenMonth = chosen.year == month.year && chosen.month == month.month;
        std::vector<View> weeks;
        for (int start = -lead; start < days; start += 7) {
            std::vector<View> week;
            for (int i = 0; i < 7; ++i) {
                int day = start + i + 1;
                if (day < 1 || day > days) {
                    week.push_back(View().frame(cell, cell));
                    continue;
                }
                bool isChosen = chosenMonth && day == chosen.day;
                CivilTime t = chosen;
                t.year = month.year;
                t.month = month.month;
                t.day = day;
                View number = Text(std::to_string(day)).foregroundColor(isChosen ? Color::white() : Color::label());
                View dayCell = number.frame(cell, cell);
                if (isChosen) {
                    dayCell = dayCell.background(ShapeView(Shape::circle()).fill(accent));
                }
                week.push_back(dayCell.contentShape(Shape::rectangle())
                                   .onTapGesture([choose, t] { choose(t); })
                                   .id("day-" + std::to_string(day)));
            }
            weeks.push_back(HStack(VerticalAlignment::center, 0, week));
        }
        rows.push_back(VStack(HorizontalAlignment::leading, 2, weeks));
    }
    if (components.hourAndMinute) {
        auto shift = [choose, chosen](int hours, int minutes) {
            return [choose, chosen, hours, minutes] {
                CivilTime t = chosen;
                t.hour = (t.hour + hours + 24) % 24;
                t.minute = (t.minute + minutes + 60) % 60;
                choose(t);
            };
        };
        auto part = [](const std::string& value, std::function<void()> lower, std::function<void()> raise,
                        const std::string& id) {
            return HStack(VerticalAlignment::center, 2,
                {buttonStyle(Button("−", std::move(lower)), ButtonStyle::borderless()).id(id + "-lower"),
                    Text(value).font(Font::body().withDesign(FontDesign::monospaced)).id(id),
                    buttonStyle(Button("+", std::move(raise)), ButtonStyle::borderless()).id(id + "-raise")});
        };
        rows.push_back(HStack(VerticalAlignment::center, 8,
            {Spacer(), part(twoDigits(chosen.hour), shift(-1, 0), shift(1, 0), "hour"), Text(":"),
                part(twoDigits(chosen.minute), shift(0, -1), shift(0, 1), "minute"), Spacer()}));
    }
    return VStack(HorizontalAlignment::leading, 8, rows).padding(8);
}

struct DatePickerBody : Component {
    View label;
    Binding<DatePicker::TimePoint> selection;
    DatePickerComponents components;

    DatePickerBody(View l, Binding<DatePicker::TimePoint> s, DatePickerComponents c)
        : label(std::move(l))
        , selection(std::move(s))
        , components(c)
    {
    }

    View body(BodyContext& context) const override
    {
        if (selection.changes()) {
            context.dependOn(selection.changes());
        }
        auto shownMonth = context.state<std::optional<Month>>(std::nullopt);
        auto open = context.state<bool>(false);
        auto text = std::make_shared<const CalendarText>(
            context.environment<LocaleKey>(), context.environment<TimeZoneKey>());
        DatePickerStyle style = context.environment<DatePickerStyleKey>();
        View control;
        if (style == DatePickerStyle::graphical) {
            control = calendar(text, selection, components, shownMonth, tintOf(context));
        } else {
            control = compact(text, open, shownMonth, tintOf(context));
        }
        bool enabled = !context.environment<DisabledKey>();
        View picker = HStack(VerticalAlignment::center, 8, {label, control})
                          .accessibilityValue(text->format(selection.get(), components.date, components.hourAndMinute))
                          .accessibilityElement(AccessibilityChildBehavior::contain);
        return enabled ? picker : picker.opacity(0.4);
    }

    View compact(const std::shared_ptr<const CalendarText>& text, const State<bool>& open,
        const State<std::optional<Month>>& shownMonth, Color accent) const;

    std::string name() const override { return "DatePicker"; }
};

} // namespace

std::string toString(DatePickerStyle style)
{
    switch (style) {
    case DatePickerStyle::compact:
        return "compact";
    case DatePickerStyle::graphical:
        return "graphical";
    case DatePickerStyle::automatic:
        break;
    }
    return "automatic";
}

View DatePickerBody::compact(const std::shared_ptr<const CalendarText>& text, const State<bool>& open,
    const State<std::optional<Month>>& shownMonth, Color accent) const
{
    View field = Text(text->format(selection.get(), components.date, components.hourAndMinute)).id("date");
    auto binding = selection;
    auto parts = components;
    // The calendar in the popover keeps the month state of the picker, so it stays on the
    // month shown while the popover opens and closes.
    auto popover = [text, binding, parts, shownMonth, accent] {
        return calendar(text, binding, parts.date ? parts : DatePickerComponents::timeOnly(), shownMonth, accent);
    };
    return buttonStyle(Button(field, [open] { open.set(true); }), ButtonStyle::bordered())
        .popover(open.binding(), popover);
}

DatePicker::DatePicker(View label, Binding<TimePoint> selection, DatePickerComponents components)
    : View(makeView<DatePickerBody>(std::move(label), std::move(selection), components))
{
}

View datePickerStyle(const View& view, DatePickerStyle style)
{
    return view.environment<DatePickerStyleKey>(style);
}

} // namespace platform::ui
