#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/description/View.h"

namespace platform::ui {

namespace detail {
struct ElementToken;
}

// Scrolls the scroll views inside a ScrollViewReader.
class ScrollViewProxy {
public:
    ScrollViewProxy() = default;
    explicit ScrollViewProxy(std::weak_ptr<detail::ElementToken> reader)
        : reader_(std::move(reader))
    {
    }

    // After the next layout, scrolls the scroll view that holds the view with this id (also an
    // entry of a lazy stack not built yet) so that the `anchor` point of the view meets the
    // same point of the visible area; without an anchor, just far enough to show it whole.
    // Inside withAnimation the content glides there. An id that names nothing does nothing.
    void scrollTo(const ViewId& id, std::optional<UnitPoint> anchor = std::nullopt) const;

private:
    std::weak_ptr<detail::ElementToken> reader_;
};

// Hands its content a proxy for scrolling the scroll views inside it to views by id.
class ScrollViewReader : public View {
public:
    explicit ScrollViewReader(std::function<View(const ScrollViewProxy& proxy)> content);
};

} // namespace platform::ui
