#include "app/ports/DeviceMode.h"

#include <cassert>
#include <utility>

#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::app {

using foundation::logging::Log;

DeviceMode::DeviceMode(bool isBuilderPreviewMode)
    : state_(this, State{.isBuilderPreviewMode = isBuilderPreviewMode})
{
}

template <typename Change> void DeviceMode::transition(Change&& change)
{
#ifndef NDEBUG
    if (!platform::DispatchQueue::isMainThread()) {
        Log::error("The device's mode was changed off the main thread");
        assert(false && "DeviceMode changes on the main thread only");
    }
#endif
    State next = state();
    std::forward<Change>(change)(next);
    if (next != state())
        state_.set(next);
}

void DeviceMode::contentShown()
{
    transition([](State& s) {
        s.isNormalMode = true;
        s.isFreshLaunch = false;
    });
}

void DeviceMode::reconfigureStarted()
{
    transition([](State& s) {
        s.isNormalMode = false;
        s.isReconfigureInProgress = true;
    });
}

void DeviceMode::reconfigureAbandoned()
{
    transition([](State& s) {
        s.isReconfigureInProgress = false;
        s.isNormalMode = true;
        s.isFreshLaunch = false;
    });
}

void DeviceMode::administrationShown()
{
    transition([](State& s) { s.isNormalMode = false; });
}

void DeviceMode::installationStarted()
{
    transition([](State& s) {
        s.isReconfigureInProgress = false;
        s.isNormalMode = false;
    });
}

void DeviceMode::builderPreviewEntered()
{
    transition([](State& s) { s.isBuilderPreviewMode = true; });
}

void DeviceMode::builderPreviewLeft()
{
    transition([](State& s) { s.isBuilderPreviewMode = false; });
}

void DeviceMode::quickViewStarted()
{
    transition([](State& s) {
        s.isQuickViewInProgress = true;
        s.isNormalMode = false;
    });
}

void DeviceMode::quickViewEnded()
{
    transition([](State& s) {
        s.isQuickViewInProgress = false;
        s.isNormalMode = true;
        s.isFreshLaunch = false;
    });
}

void DeviceMode::packageFlipPrepared()
{
    transition([](State& s) { s.isPackageFlipPrepared = true; });
}

void DeviceMode::packageFlipEnded()
{
    transition([](State& s) { s.isPackageFlipPrepared = false; });
}

void DeviceMode::pricingUpdated()
{
    transition([](State& s) { s.isPricingUpdated = true; });
}

void DeviceMode::pricingApplied()
{
    transition([](State& s) { s.isPricingUpdated = false; });
}

void DeviceMode::directPackageLoadStarted()
{
    transition([](State& s) { s.isDirectPackageLoad = true; });
}

void DeviceMode::directPackageLoadEnded()
{
    transition([](State& s) { s.isDirectPackageLoad = false; });
}

} // namespace vitrane::app
