#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"
#include "viewengine/properties/StringTokenBinding.h"

namespace vitrane::ui {

// The interaction that fires a user event.
enum class UserEventTrigger {
    tapped,
    appeared,
    selected,
    scrolled,
    scrolledToPage,
    valueChanged,
    expanded,
    collapsed,
    languageToggled,
    openedRevealer,
    closedRevealer,
    displayedQRCode,
    selectedPayInFullOption,
    selectedPayMonthlyOption,
    selectedCapacityOption,
    selectedDevice,
    selectedDeviceWithCapacity,
};
constexpr auto rawValues(UserEventTrigger)
{
    using T = UserEventTrigger;
    return foundation::rawValueTable<T>({{T::tapped, "tapped"}, {T::appeared, "appeared"}, {T::selected, "selected"},
        {T::scrolled, "scrolled"}, {T::scrolledToPage, "scrolledToPage"}, {T::valueChanged, "valueChanged"},
        {T::expanded, "expanded"}, {T::collapsed, "collapsed"}, {T::languageToggled, "languageToggled"},
        {T::openedRevealer, "openedRevealer"}, {T::closedRevealer, "closedRevealer"},
        {T::displayedQRCode, "displayedQRCode"}, {T::selectedPayInFullOption, "selectedPayInFullOption"},
        {T::selectedPayMonthlyOption, "selectedPayMonthlyOption"},
        {T::selectedCapacityOption, "selectedCapacityOption"}, {T::selectedDevice, "selectedDevice"},
        {T::selectedDeviceWithCapacity, "selectedDeviceWithCapacity"}});
}

// The texts a package builder shows for a trigger, and the event type an event of it gets when
// its JSON names none.
std::string_view displayName(UserEventTrigger trigger);
std::string_view displayDescription(UserEventTrigger trigger);
std::string_view defaultEventType(UserEventTrigger trigger);

// One attribute of an event: a literal value, or the content of a binding when one is named.
struct EventValue {
    std::string name;
    std::string value;
    std::string bindingIdentifier;

    bool operator==(const EventValue&) const = default;
    std::size_t hashValue() const;

    // Every member lenient (the empty text); all three always written.
    static const foundation::coding::RecordCoding<EventValue>& coding();
};

// Updates the value of the first element of that name, or appends the value; an identical
// element changes nothing.
void setEventValue(std::vector<EventValue>& values, const EventValue& value);

// An analytics event a node carries: what fires it, how it is reported, and the ${name} tokens
// of its name with the content that fills them.
struct UserEvent {
    foundation::UUID id = foundation::UUID::random();
    UserEventTrigger eventTrigger = UserEventTrigger::tapped;
    std::string eventType;
    std::string eventGroup;
    std::vector<EventValue> eventValues;
    std::vector<StringTokenBinding> eventNameTokens;

    const std::string& eventName() const { return eventName_; }
    // Stores the name and finds its tokens again.
    void setEventName(std::string name);

    // The ${...} tokens of the name, left to right, each found after the previous one was cut
    // out; a name without "$", "{" and "}" keeps the tokens it has.
    void refreshEventNameTokens();
    // Updates the value of the first attribute of that name, or appends the attribute; an
    // identical attribute changes nothing.
    void setEventValue(const EventValue& value);

    // All seven fields; the hash feeds them in coding order, each list after its length.
    bool operator==(const UserEvent&) const = default;
    std::size_t hashValue() const;

    // Never fails on a member: each falls back (a fresh id, `tapped`, the trigger's default type,
    // empty texts and lists; "eventValues" may also be an object of texts). All seven written.
    static const foundation::coding::RecordCoding<UserEvent>& coding();

private:
    std::string eventName_;
    friend struct UserEventCodingAccess;
};

} // namespace vitrane::ui

template <> struct std::hash<vitrane::ui::EventValue> {
    std::size_t operator()(const vitrane::ui::EventValue& value) const { return value.hashValue(); }
};

template <> struct std::hash<vitrane::ui::UserEvent> {
    std::size_t operator()(const vitrane::ui::UserEvent& event) const { return event.hashValue(); }
};
