#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

// The binding identifiers a node refers to, and its fallback bindings.

namespace vitrane::ui {

class ViewData;

// Every binding identifier the node names, as stored (variations are not resolved): its content,
// the values of its tokens, its placeholder image and data bindings, the bindings of its nine
// colours, its background image and show-for-data bindings, its fallback bindings (not the
// bindings they replace) and the identifiers of the content conditions of its variations and of
// its conditional branches, whether those conditions hold now or not. Empty texts are left out.
std::set<std::string> bindingIdentifiers(const ViewData& node);

// The node's fallback of a binding, as stored; none without one.
std::optional<std::string> fallbackBinding(const ViewData& node, std::string_view defaultBinding);
// These change the node's fallback bindings in place, announcing the change once.
void setFallbackBinding(ViewData& node, std::string fallbackBinding, std::string_view defaultBinding);
void removeFallbackBinding(ViewData& node, std::string_view defaultBinding);
void changeDefaultBinding(ViewData& node, std::string_view from, std::string to);

} // namespace vitrane::ui
