#pragma once

#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/actions/Action.h"

namespace vitrane::ui {

// The actions that present and dismiss a modal of the custom presentation style.
struct CustomModalPresentationInfo {
    std::vector<Action> presentActions;
    std::vector<Action> dismissActions;

    // The shared default, both lists empty; every node starts from a copy.
    static const CustomModalPresentationInfo& defaultValue();

    bool operator==(const CustomModalPresentationInfo&) const = default;

    // Each list falls back to empty on its own; both always written.
    static const foundation::coding::RecordCoding<CustomModalPresentationInfo>& coding();
};

} // namespace vitrane::ui
