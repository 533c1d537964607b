#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewengine/provider/StateProperties.h"

// What a node says to the screen reader and which nodes its actions address.

namespace vitrane::ui {

class ContentProvider;
class ViewData;
struct AccessibilityInfo;
struct Action;

// The spoken label of a description: none without a label binding; otherwise the plain text
// bound to it with the label's tokens replaced by their bound plain texts (empty stays empty).
std::optional<std::string> boundLabel(const AccessibilityInfo& info, const ViewData& node,
    const ContentProvider& contentProvider, const StateProperties& stateProperties);
// The same for the hint.
std::optional<std::string> boundHint(const AccessibilityInfo& info, const ViewData& node,
    const ContentProvider& contentProvider, const StateProperties& stateProperties);

// The spoken label of a node. An image node's comes from the provider's accessibility text of
// its bound content (none when that is empty); any other node's is the bound label of its
// alternate description when `alternateState` is set, else of its normal one.
std::optional<std::string> accessibilityLabel(const ViewData& node, bool alternateState,
    const ContentProvider& contentProvider, const StateProperties& stateProperties);
// The spoken hint of a node: the bound hint of its alternate or normal description, for every kind.
std::optional<std::string> accessibilityHint(const ViewData& node, bool alternateState,
    const ContentProvider& contentProvider, const StateProperties& stateProperties);

// The node's actions of taps, edits, appearing, disappearing, session resets and scrolling, in
// that order (content, video-end and toggle actions are not among them).
std::vector<Action> allActions(const ViewData& node);
// For each of allActions(), the node it addresses: its key, or its view tag when it addresses
// by tag. Duplicates and empty texts stay.
std::vector<std::string> actionTargetIdentifiers(const ViewData& node);

} // namespace vitrane::ui
