#pragma once

#include <optional>
#include <string>

namespace platform::ui {
class Image;
}

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// The symbol image a view shows for a node. A given name wins, even an empty one, and the node is
// not read; otherwise the node's content through its variations, and when that is empty its name
// (an empty name gives a symbol without a name).
platform::ui::Image systemImage(
    const std::optional<std::string>& name, const ViewData& viewData, const ContentProvider& contentProvider);

} // namespace vitrane::ui
