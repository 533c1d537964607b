#include "app/ports/AnalyticsEvents.h"

#include <mutex>

namespace vitrane::app {

namespace {

class DroppedEvents final : public AnalyticsEvents {
public:
    void logEvent(const std::string&, const std::string&, const Values&) override { }
};

struct Installed {
    std::mutex mutex;
    std::shared_ptr<AnalyticsEvents> events = std::make_shared<DroppedEvents>();
};

Installed& installed()
{
    static Installed shared;
    return shared;
}

} // namespace

std::shared_ptr<AnalyticsEvents> AnalyticsEvents::shared()
{
    auto& state = installed();
    const std::lock_guard lock(state.mutex);
    return state.events;
}

void AnalyticsEvents::setShared(std::shared_ptr<AnalyticsEvents> events)
{
    auto& state = installed();
    const std::lock_guard lock(state.mutex);
    state.events = events ? std::move(events) : std::make_shared<DroppedEvents>();
}

void logAppErrorEvent(const std::string& error)
{
    AnalyticsEvents::shared()->logEvent("app-error", "AppError", {{"AppError", error}});
}

} // namespace vitrane::app
