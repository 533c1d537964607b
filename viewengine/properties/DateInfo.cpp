#include "viewengine/properties/DateInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

const DateInfo& DateInfo::defaultValue()
{
    static const DateInfo value{"", "MMM d, yyyy h:mm a"};
    return value;
}

std::size_t DateInfo::hashValue() const
{
    return hashOf(pickerKey, dateFormat);
}

const foundation::coding::RecordCoding<DateInfo>& DateInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<DateInfo> table(
        lenient("pickerKey", &DateInfo::pickerKey), lenient("dateFormat", &DateInfo::dateFormat));
    return table;
}

const std::vector<std::string>& defaultDateComponents()
{
    static const std::vector<std::string> components{
        std::string(foundation::rawValue(DateComponentKeys::pickerDateComponent))};
    return components;
}

std::optional<DatePickerComponents> datePickerComponents(const std::vector<std::string>& dateComponents)
{
    if (dateComponents.empty())
        return std::nullopt;
    DatePickerComponents components;
    for (const auto& text : dateComponents) {
        const auto key = foundation::fromRawValue<DateComponentKeys>(text);
        if (key == DateComponentKeys::pickerDateComponent)
            components.date = true;
        else if (key == DateComponentKeys::pickerHourMinuteComponent)
            components.hourAndMinute = true;
    }
    return components;
}

} // namespace vitrane::ui
