#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {

class CompositeSettings;

// One destination of a navigation stack: its identity, its name (the page name) and the view shown
// while it is on top. Equal by identity alone.
struct DestinationViewDescriptor {
    foundation::UUID destinationViewID = foundation::UUID::random();
    std::string destinationViewName;
    platform::ui::View viewToProvide;

    // Made once: a fresh identity, no name, an empty view (links without a destination use it).
    static const DestinationViewDescriptor& defaultValue();

    bool operator==(const DestinationViewDescriptor& other) const
    {
        return destinationViewID == other.destinationViewID;
    }
};

// The model behind a navigation view's stack: the destinations pushed, bottom first, and the last
// push and pop not yet reported to the page's presentation state. Main thread only.
class NavigationStackState : public platform::ObservableObject {
public:
    // Whether navigation views use the path-driven stack ("navigationStackEnabledKey", true
    // unless false is stored).
    static bool isNavigationStackEnabled();

    NavigationStackState() = default;

    const std::vector<DestinationViewDescriptor>& navigationStackPath() const { return navigationStackPath_.get(); }
    // Every write, also the navigation framework's when the user goes back, records the change.
    void setNavigationStackPath(std::vector<DestinationViewDescriptor> path);
    platform::Published<std::vector<DestinationViewDescriptor>>::Publisher navigationStackPathPublisher() const
    {
        return navigationStackPath_.publisher();
    }

    const std::optional<DestinationViewDescriptor>& pushedView() const { return pushedView_; }
    const std::optional<DestinationViewDescriptor>& poppedView() const { return poppedView_; }

    // Adds the destination on top unless it is already on the stack.
    void push(const DestinationViewDescriptor& destination);
    // Removes the lowest equal destination and all above it; without one, the top destination.
    void pop(const std::optional<DestinationViewDescriptor>& destination = std::nullopt);
    // Reports the pending push, else the pending pop, to the page's presentation state.
    void recordPageChange(CompositeSettings& settings);

private:
    // Compares counts only: a longer path records its new top as pushed, a shorter one its old
    // top as popped.
    void navigationStackPathDidChange(const std::vector<DestinationViewDescriptor>& old);

    platform::Published<std::vector<DestinationViewDescriptor>> navigationStackPath_{this};
    std::optional<DestinationViewDescriptor> pushedView_;
    std::optional<DestinationViewDescriptor> poppedView_;
    // The lowest destination the pending pop removed: a pop of several pages must take all of
    // them off the page stack, not only the former top.
    std::optional<DestinationViewDescriptor> lowestPoppedView_;
};

} // namespace vitrane::ui
