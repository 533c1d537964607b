#include "viewengine/analytics/Interactable.h"

#include <atomic>

#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/node/UserEvent.h"

namespace vitrane::ui {

void Interactable::trackUserEvent(
    const UserEvent& event, const ViewData& viewData, const ContentProvider& contentProvider) const
{
    AnalyticsStub::track(event, viewData, contentProvider);
}

void Interactable::trackUserEvent(const UserEvent& event, const std::map<std::string, std::string>& addingValues,
    const ViewData& viewData, const ContentProvider& contentProvider) const
{
    auto copy = event;
    for (const auto& [name, value] : addingValues)
        copy.setEventValue({name, value, {}});
    AnalyticsStub::track(copy, viewData, contentProvider);
}

void Interactable::trackUserEvent(const UserEvent& event, const std::vector<EventValue>& values,
    const ViewData& viewData, const ContentProvider& contentProvider) const
{
    auto copy = event;
    for (const auto& value : values)
        copy.setEventValue(value);
    AnalyticsStub::track(copy, viewData, contentProvider);
}

void Interactable::trackUserEvent(const UserEvent& event, const EventValue& value, const ViewData& viewData,
    const ContentProvider& contentProvider) const
{
    trackUserEvent(event, std::vector<EventValue>{value}, viewData, contentProvider);
}

void Interactable::trackPageLoad(const std::optional<std::string>& previousPage, const ViewData& viewData,
    const ContentProvider& contentProvider) const
{
    AnalyticsStub::trackPageLoad(previousPage.value_or("default"), viewData, contentProvider);
}

ExternalAppLaunchable::~ExternalAppLaunchable() = default;

namespace {

std::atomic<std::shared_ptr<ExternalAppLaunchable>>& launcherSlot()
{
    static std::atomic<std::shared_ptr<ExternalAppLaunchable>> slot;
    return slot;
}

} // namespace

std::shared_ptr<ExternalAppLaunchable> ExternalAppManager::launcher()
{
    return launcherSlot().load(std::memory_order_acquire);
}

void ExternalAppManager::setLauncher(std::shared_ptr<ExternalAppLaunchable> launcher)
{
    launcherSlot().store(std::move(launcher), std::memory_order_release);
}

} // namespace vitrane::ui
