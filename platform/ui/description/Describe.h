#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/description/ViewNode.h"

namespace platform::ui {

// The one-line text of a node without its children: "VStack(alignment: leading, spacing: 8)".
std::string describeNodeLine(const ViewNode& node);

// A node's child descriptions in print order; the label is empty for plain
// children and names the role of the others ("background", "header", an id).
std::vector<std::pair<std::string, View>> describedChildren(const ViewNode& node);

} // namespace platform::ui
