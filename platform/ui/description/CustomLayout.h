#pragma once

// Layouts written outside the runtime: an object that measures its subviews at the sizes it
// proposes and places them. The runtime hands it the container's children (groups and ForEach
// joined) and calls it whenever the container is measured or placed.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"

namespace platform::ui {

struct ProposedSize; // runtime/ProposedSize.h

namespace detail {
// How the runtime measures and places the children of one custom-layout container.
class SubviewAccess {
public:
    virtual ~SubviewAccess() = default;
    virtual Size measure(std::size_t index, const ProposedSize& proposal) = 0;
    // Ignored while the container is only being measured.
    virtual void place(std::size_t index, Point topLeading, const ProposedSize& proposal) = 0;
};
} // namespace detail

// One child of a custom layout; valid only during the call it was handed to.
class LayoutSubview {
public:
    LayoutSubview(detail::SubviewAccess& access, std::size_t index)
        : access_(&access)
        , index_(index)
    {
    }
    Size sizeThatFits(const ProposedSize& proposal) const { return access_->measure(index_, proposal); }
    // Gives the child its frame: its top-leading corner in window coordinates and the size it
    // is offered there (it takes the size it answers for that proposal).
    void place(Point topLeading, const ProposedSize& proposal) const { access_->place(index_, topLeading, proposal); }

private:
    detail::SubviewAccess* access_;
    std::size_t index_;
};

using LayoutSubviews = std::vector<LayoutSubview>;

// A layout of its own: the size the container needs for a proposal, and the frames of the
// children inside the bounds it got. It keeps no state between calls; both calls may measure.
// A child the layout does not place keeps no frame of this pass.
class Layout {
public:
    virtual ~Layout() = default;
    virtual Size sizeThatFits(const ProposedSize& proposal, const LayoutSubviews& subviews) const = 0;
    virtual void placeSubviews(
        const Rect& bounds, const ProposedSize& proposal, const LayoutSubviews& subviews) const = 0;
    // The line of the container in view descriptions.
    virtual std::string description() const = 0;
};

// A container laid out by a layout object (any layout, type-erased).
class CustomLayout : public View {
public:
    CustomLayout(std::shared_ptr<const Layout> layout, std::vector<View> children);
};

} // namespace platform::ui
