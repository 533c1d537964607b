#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {

// What a button does, as its look and the presentations that show it tell: a destructive
// button is drawn in red, a cancel button closes a dialog without doing anything else.
enum class ButtonRole : std::uint8_t { none, cancel, destructive };

inline std::string toString(ButtonRole role)
{
    switch (role) {
    case ButtonRole::cancel:
        return "cancel";
    case ButtonRole::destructive:
        return "destructive";
    case ButtonRole::none:
        break;
    }
    return "none";
}

} // namespace platform::ui
