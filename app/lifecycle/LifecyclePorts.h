#pragma once

#include <functional>

#include "content/dataservices/Store.h"

namespace vitrane::app {

// What the lifecycle asks of the content controller; the display layer installs the real one.
// Each call ends by calling its completion once, on the main queue.
class LifecycleContentController {
public:
    virtual ~LifecycleContentController() = default;
    // Renders the displayed content again.
    virtual void refreshViews(std::function<void()> completion) = 0;
    // Swaps in the prepared package; at its end the lifecycle's flip and pricing flags are clear.
    virtual void flipContent(std::function<void()> completion) = 0;
};

// What the lifecycle asks of the store-status manager.
class LifecycleStoreStatus {
public:
    virtual ~LifecycleStoreStatus() = default;
    // Keeps the selected store's opening hours and re-evaluates the store timers.
    virtual void saveStoreHours(const vitrane::core::Store::StoreHours& hours) = 0;
};

} // namespace vitrane::app
