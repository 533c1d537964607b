#pragma once

#include <memory>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/actions/Action.h"

namespace vitrane::ui {

class ViewData;

// The alert a button node raises: the nodes that render its title, message and the labels of its
// two buttons, and the actions each button runs. The nodes are shared, as everywhere in the tree.
struct AlertInfo {
    std::vector<std::shared_ptr<ViewData>> titleViewData;
    std::vector<std::shared_ptr<ViewData>> messageViewData;
    std::vector<std::shared_ptr<ViewData>> primaryButtonViewData;
    std::vector<std::shared_ptr<ViewData>> secondaryButtonViewData;
    std::vector<Action> primaryActions;
    std::vector<Action> secondaryActions;

    // No nodes and no actions: the node raises no alert and does not write one.
    bool isEmpty() const;

    // Lists element by element in order; nodes by identity or else by value.
    bool operator==(const AlertInfo& other) const;

    // Strict: all six lists are required, and one missing key or bad element fails the whole alert.
    // All six always written.
    static const foundation::coding::RecordCoding<AlertInfo>& coding();
};

} // namespace vitrane::ui
