#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/analytics/AnalyticsRecord.h"
#include "viewengine/node/UserEvent.h"

namespace vitrane::ui {

// The analytics record: one line of the analytics log. Made from an event's type, name and
// values; the host fills in the rest before it writes. Written with all seventeen keys; read
// strictly (every key present, with its type).
struct ScovelUserEvent : AnalyticsRecord {
    ScovelUserEvent() = default;
    // A later value of a name replaces an earlier one; binding identifiers are dropped.
    ScovelUserEvent(std::string eventType, std::string eventName, const std::vector<EventValue>& eventValues);
    ScovelUserEvent(std::string eventType, std::string eventName, std::map<std::string, std::string> eventAttributes);

    // The seventeen field names, which are also the JSON keys, in declaration order.
    static const std::array<std::string_view, 17>& propertyNames();

    using FieldValue = std::variant<std::string, std::map<std::string, std::string>, bool, std::int64_t>;
    // The field of that name; nothing for any other key.
    std::optional<FieldValue> operator[](std::string_view key) const;

    // Whether the text occurs in the field, ignoring case by the current locale's rules. An empty
    // text or key always matches; the attributes are searched as their values joined by ",";
    // the flag, the timestamp and unknown keys match no text.
    bool matches(std::string_view text, std::string_view key) const;

    // The compact JSON line with keys in ascending order, as the analytics log keeps it; one
    // line whatever the values hold.
    std::string logLine() const;

    std::size_t hashValue() const;
    bool operator==(const ScovelUserEvent&) const = default;

    static const foundation::coding::RecordCoding<ScovelUserEvent>& coding();
};

} // namespace vitrane::ui

template <> struct std::hash<vitrane::ui::ScovelUserEvent> {
    std::size_t operator()(const vitrane::ui::ScovelUserEvent& event) const { return event.hashValue(); }
};
