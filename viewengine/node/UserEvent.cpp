#include "viewengine/node/UserEvent.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

namespace {

struct TriggerTexts {
    std::string_view displayName;
    std::string_view defaultEventType;
    std::string_view displayDescription;
};

constexpr std::array<TriggerTexts, 17> triggerTexts{{
    {"Tapped", "touchend", ""},
    {"Appeared", "appeared", ""},
    {"Selected", "", "For qualifying views, this event will also automatically send the new selection value."},
    {"Scrolled", "swipe", "For scroll views, this event will also automatically send the scroll position."},
    {"Scrolled to Page", "swipe",
        "For scroll views with paging enabled, this event will also automatically send the current page."},
    {"Value Changed", "changed", "For qualifying views, this event will also automatically send the new value."},
    {"Expanded", "touchend", ""},
    {"Collapsed", "touchend", ""},
    {"Language Toggled", "touchend", ""},
    {"Opened Revealer", "touchend", ""},
    {"Closed Revealer", "touchend", ""},
    {"Displayed QR Code", "appeared", "This event will also automatically send the QR code's unique identifier."},
    {"Selected \"Pay In Full\" Option", "touchend", ""},
    {"Selected \"Pay Monthly\" Option", "touchend", ""},
    {"Selected \"Capacity\" Option", "touchend",
        "This event can also automatically insert the capacity value\nin the place of the place holder text "
        "<storageoption>"},
    {"Selected Device", "touchend",
        "This event can also automatically insert the device identifier\nvalue in the place of the place holder "
        "text <deviceselected>"},
    {"Selected Device with Capacity", "touchend",
        "This event can also automatically insert the device identifier\nand capacity value in the place of the "
        "place holder texts\n<deviceselected> and <storageselected>"},
}};

const TriggerTexts& textsOf(UserEventTrigger trigger)
{
    return triggerTexts[static_cast<std::size_t>(trigger)];
}

// The first "${...}" whose inside holds no brace, as [start, end) of the text; npos when none.
std::pair<std::size_t, std::size_t> firstToken(const std::string& text)
{
    for (auto start = text.find("${"); start != std::string::npos; start = text.find("${", start + 1)) {
        const auto close = text.find_first_of("{}", start + 2);
        if (close != std::string::npos && text[close] == '}' && close > start + 2)
            return {start, close + 1};
    }
    return {std::string::npos, std::string::npos};
}

} // namespace

std::string_view displayName(UserEventTrigger trigger)
{
    return textsOf(trigger).displayName;
}

std::string_view displayDescription(UserEventTrigger trigger)
{
    return textsOf(trigger).displayDescription;
}

std::string_view defaultEventType(UserEventTrigger trigger)
{
    return textsOf(trigger).defaultEventType;
}

void UserEvent::setEventName(std::string name)
{
    eventName_ = std::move(name);
    refreshEventNameTokens();
}

void UserEvent::refreshEventNameTokens()
{
    const auto& name = eventName_;
    if (name.find('$') == std::string::npos || name.find('{') == std::string::npos
        || name.find('}') == std::string::npos)
        return;
    std::string rest = name;
    std::vector<StringTokenBinding> tokens;
    for (auto [start, end] = firstToken(rest); start != std::string::npos; std::tie(start, end) = firstToken(rest)) {
        tokens.push_back({rest.substr(start, end - start), {}});
        rest.erase(start, end - start);
    }
    eventNameTokens = std::move(tokens);
}

void setEventValue(std::vector<EventValue>& values, const EventValue& value)
{
    if (std::find(values.begin(), values.end(), value) != values.end())
        return;
    const auto named = std::find_if(
        values.begin(), values.end(), [&](const EventValue& element) { return element.name == value.name; });
    if (named != values.end())
        named->value = value.value;
    else
        values.push_back(value);
}

std::size_t EventValue::hashValue() const
{
    return hashOf(name, value, bindingIdentifier);
}

std::size_t UserEvent::hashValue() const
{
    return hashOf(id, eventTrigger, eventType, eventName_, eventGroup, eventValues, eventNameTokens);
}

void UserEvent::setEventValue(const EventValue& value)
{
    vitrane::ui::setEventValue(eventValues, value);
}

const foundation::coding::RecordCoding<EventValue>& EventValue::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<EventValue> table(lenient("name", &EventValue::name),
        lenient("value", &EventValue::value), lenient("bindingIdentifier", &EventValue::bindingIdentifier));
    return table;
}

struct UserEventCodingAccess {
    static std::string& name(UserEvent& event) { return event.eventName_; }
};

const foundation::coding::RecordCoding<UserEvent>& UserEvent::coding()
{
    using namespace foundation::coding;
    using E = UserEvent;
    // Reading the name stores it as written: the tokens of the JSON are kept, not found again.
    static const RecordCoding<E> table
        = RecordCoding<E>(lenient("id", &E::id), lenient("eventTrigger", &E::eventTrigger),
            lenient("eventType", &E::eventType),
            lenient("eventName",
                accessor<E>([](const E& event) -> const std::string& { return event.eventName(); },
                    [](E& event, std::string name) { UserEventCodingAccess::name(event) = std::move(name); })),
            lenient("eventGroup", &E::eventGroup), lenient("eventValues", &E::eventValues),
            lenient("eventNameTokens", &E::eventNameTokens))
              .afterDecoding([](E& event, ObjectReader& reader) {
                  if (!reader.read<std::string>("eventType"))
                      event.eventType = std::string(defaultEventType(event.eventTrigger));
                  // An older form: an object of texts, one value per member.
                  if (const auto* values = reader.find("eventValues"); values && values->is_object()) {
                      if (auto pairs = reader.read<std::map<std::string, std::string>>("eventValues")) {
                          for (auto& [name, value] : *pairs)
                              event.eventValues.push_back({name, std::move(value), {}});
                      }
                  }
              });
    return table;
}

} // namespace vitrane::ui
