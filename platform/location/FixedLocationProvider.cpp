#include "platform/location/FixedLocationProvider.h"

#include "platform/dispatch/DispatchQueue.h"

namespace platform {

struct FixedLocationProvider::State {
    mutable std::mutex mutex;
    std::optional<Location> location;
    LocationAuthorizationStatus answer;
    LocationAuthorizationStatus status;
    bool updating = false;
    Handlers handlers;
};

FixedLocationProvider::FixedLocationProvider(
    std::optional<Location> location, LocationAuthorizationStatus answer, LocationAuthorizationStatus initial)
    : state_(std::make_shared<State>())
{
    state_->location = std::move(location);
    state_->answer = answer;
    state_->status = initial;
}

FixedLocationProvider::~FixedLocationProvider() = default;

void FixedLocationProvider::setHandlers(Handlers handlers)
{
    std::lock_guard lock(state_->mutex);
    state_->handlers = std::move(handlers);
}

std::optional<Location> FixedLocationProvider::lastLocation() const
{
    std::lock_guard lock(state_->mutex);
    return state_->location;
}

LocationAuthorizationStatus FixedLocationProvider::authorizationStatus() const
{
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

void FixedLocationProvider::requestWhenInUseAuthorization()
{
    LocationAuthorizationStatus answer;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->status != LocationAuthorizationStatus::notDetermined) {
            return; // asked once only, as the platform does
        }
        answer = state_->answer;
    }
    setAuthorizationStatus(answer);
}

void FixedLocationProvider::startUpdatingLocation()
{
    std::optional<Location> location;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->updating) {
            return;
        }
        state_->updating = true;
        location = state_->location;
    }
    if (location) {
        setLocation(location);
    }
}

void FixedLocationProvider::stopUpdatingLocation()
{
    std::lock_guard lock(state_->mutex);
    state_->updating = false;
}

bool FixedLocationProvider::isUpdating() const
{
    std::lock_guard lock(state_->mutex);
    return state_->updating;
}

void FixedLocationProvider::setLocation(std::optional<Location> location)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->location = location;
        if (!state_->updating) {
            return; // a later start delivers it
        }
    }
    if (!location) {
        return;
    }
    DispatchQueue::main().async([weak = std::weak_ptr<State>(state_), location = *location] {
        auto state = weak.lock();
        if (!state) {
            return;
        }
        std::function<void(const std::vector<Location>&)> handler;
        {
            std::lock_guard lock(state->mutex);
            if (!state->updating) {
                return;
            }
            handler = state->handlers.locationsUpdated;
        }
        if (handler) {
            handler({location});
        }
    });
}

void FixedLocationProvider::setAuthorizationStatus(LocationAuthorizationStatus status)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->status = status;
    }
    announceStatus(status);
}

void FixedLocationProvider::announceStatus(LocationAuthorizationStatus status)
{
    DispatchQueue::main().async([weak = std::weak_ptr<State>(state_), status] {
        auto state = weak.lock();
        if (!state) {
            return;
        }
        std::function<void(LocationAuthorizationStatus)> handler;
        {
            std::lock_guard lock(state->mutex);
            handler = state->handlers.authorizationChanged;
        }
        if (handler) {
            handler(status);
        }
    });
}

} // namespace platform
