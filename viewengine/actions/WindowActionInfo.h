#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::ui {

// Opens or closes the application window of a window description. Without both a kind and a
// description identifier the action does nothing.
struct WindowActionInfo {
    enum class WindowActionKind { present, dismiss };
    friend constexpr auto rawValues(WindowActionKind)
    {
        return foundation::rawValueTable<WindowActionKind>(
            {{WindowActionKind::present, "present"}, {WindowActionKind::dismiss, "dismiss"}});
    }

    std::optional<WindowActionKind> action;
    std::optional<foundation::UUID> windowDataID;

    bool operator==(const WindowActionInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; both always written, null when unset.
    static const foundation::coding::RecordCoding<WindowActionInfo>& coding();
};

std::string_view displayName(WindowActionInfo::WindowActionKind kind);
// The notification that asks the window manager for the kind: "presentWindow" or "dismissWindow".
std::string_view notificationName(WindowActionInfo::WindowActionKind kind);

} // namespace vitrane::ui
