#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// The date a text node shows: the selected date of a date picker's state property, in a format.
struct DateInfo {
    // The state key of the date picker.
    std::string pickerKey;
    // A date format pattern ("MMM d, yyyy h:mm a").
    std::string dateFormat;

    // What a new node shows: no picker, the format "MMM d, yyyy h:mm a".
    static const DateInfo& defaultValue();

    bool operator==(const DateInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key: an unreadable key gives the empty text (not the new node's format). Both
    // keys always written.
    static const foundation::coding::RecordCoding<DateInfo>& coding();
};

// The texts of a date picker node's component list.
enum class DateComponentKeys { pickerDateComponent, pickerHourMinuteComponent };

constexpr auto rawValues(DateComponentKeys)
{
    using K = DateComponentKeys;
    return foundation::rawValueTable<K>(
        {{K::pickerDateComponent, "pickerDateComponent"}, {K::pickerHourMinuteComponent, "pickerHourMinuteComponent"}});
}

// The parts of a date a date picker offers.
struct DatePickerComponents {
    bool date = false;
    bool hourAndMinute = false;

    bool operator==(const DatePickerComponents&) const = default;
};

// The component list of a node whose own cannot be read: the date alone.
const std::vector<std::string>& defaultDateComponents();

// The components a list of component texts names; texts that are no component key are skipped,
// so a list without one gives an empty set. An empty list gives none.
std::optional<DatePickerComponents> datePickerComponents(const std::vector<std::string>& dateComponents);

} // namespace vitrane::ui
