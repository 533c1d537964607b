#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// What a change-state action does to the Boolean state of the views it reaches (a toggle, an
// expandable group). The raw values are display texts.
struct StateChangeActionInfo {
    enum class StateChangeType { turnOn, turnOff, toggle };
    friend constexpr auto rawValues(StateChangeType)
    {
        return foundation::rawValueTable<StateChangeType>({{StateChangeType::turnOn, "Turn On / Expand"},
            {StateChangeType::turnOff, "Turn Off / Collapse"}, {StateChangeType::toggle, "Toggle State"}});
    }

    StateChangeType stateChangeType = StateChangeType::turnOn;

    // The state after the change, from the state before it.
    bool applied(bool current) const;

    bool operator==(const StateChangeActionInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<StateChangeActionInfo>& coding();
};

// The raw value doubles as the display text.
constexpr std::string_view displayName(StateChangeActionInfo::StateChangeType type)
{
    return foundation::rawValue(type);
}

} // namespace vitrane::ui
