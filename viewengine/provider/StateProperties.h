#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vitrane::ui {

// The runtime state of one view, shared by its node, the page store and the actions that set it
// (viewengine/actions/StateProperty.h).
class StateProperty;

// A page's state properties by name. Callers without any pass an empty map.
using StateProperties = std::map<std::string, std::shared_ptr<StateProperty>, std::less<>>;

} // namespace vitrane::ui
