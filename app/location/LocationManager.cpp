#include "app/location/LocationManager.h"

#include <cassert>
#include <string>

#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/MainQueueTask.h"

namespace vitrane::app {

using foundation::logging::Log;
using platform::LocationAuthorizationStatus;

LocationManager::LocationManager(std::shared_ptr<platform::LocationProvider> provider)
    : provider_(provider ? std::move(provider) : platform::LocationProvider::makeDefault())
    , self_(std::make_shared<LocationManager*>(this))
{
    // Handlers run on the main thread; the destructor removes them before the manager goes.
    provider_->setHandlers({
        .authorizationChanged = [this](LocationAuthorizationStatus status) { authorizationChanged(status); },
        .locationsUpdated = [this](const std::vector<platform::Location>& locations) { locationsReceived(locations); },
        .failed = [this](const platform::LocationError& error) { failed(error); },
    });
}

LocationManager::~LocationManager()
{
    provider_->setHandlers({});
    cancelTimer();
}

void LocationManager::requestAuthorizationIfNeeded()
{
    authorizationStatus = provider_->authorizationStatus();
    if (authorizationStatus.get() == LocationAuthorizationStatus::notDetermined)
        provider_->requestAlwaysAuthorization();
}

void LocationManager::updateLocation(std::function<void(bool)> completion)
{
    if (platform::runOnMainLater(platform::weakTask(std::weak_ptr<LocationManager*>(self_),
            [completion](LocationManager* self) mutable { self->updateLocation(std::move(completion)); })))
        return;
    if (!provider_->locationServicesEnabled() || authorizationStatus.get() == LocationAuthorizationStatus::denied) {
        completion(false);
        return;
    }
    if (!locationFoundCallbacks_.empty()) {
        // One update at a time: the later caller hears the outcome of the one under way.
        locationFoundCallbacks_.push_back(std::move(completion));
        return;
    }
    startUpdate(std::move(completion));
}

void LocationManager::startUpdate(std::function<void(bool)> completion)
{
    locationFoundCallbacks_.push_back(std::move(completion));
    provider_->stopUpdatingLocation();
    provider_->startUpdatingLocation();
    cancelTimer();
    locationCheckTimeoutTimer_ = std::make_unique<platform::DispatchSourceTimer>(platform::DispatchQueue::main());
    locationCheckTimeoutTimer_->setEventHandler([weak = std::weak_ptr<LocationManager*>(self_)] {
        if (const auto self = weak.lock())
            (*self)->locationCheckTimeout();
    });
    locationCheckTimeoutTimer_->schedule(platform::DispatchTime::now()
        + std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(locationCheckTimeoutSeconds)));
    locationCheckTimeoutTimer_->resume();
}

void LocationManager::locationsReceived(const std::vector<platform::Location>& locations)
{
    if (locations.empty())
        currentLocation_.reset();
    else
        currentLocation_ = locations.back();
    cancelTimer();
    finish(true);
}

void LocationManager::failed(const platform::LocationError& error)
{
    if (error.domain == platform::LocationError::serviceDomain
        && error.code == platform::LocationError::locationUnknown) {
        Log::debug("Location temporary error: " + error.description);
        return;
    }
    cancelTimer();
    finish(false);
}

void LocationManager::authorizationChanged(LocationAuthorizationStatus status)
{
    // This service knows no reduced accuracy: the accuracy is always full (0).
    Log::debug("Location authorization changed: (CLAuthorizationStatus)" + std::to_string(static_cast<int>(status))
        + "  (CLAccuracyAuthorization)0");
    authorizationStatus = status;
}

void LocationManager::locationCheckTimeout()
{
    failed({"LocationCheck", -1, "No location within the time allowed"});
}

void LocationManager::finish(bool found)
{
    // Taken out first: a completion may start the next update.
    auto callbacks = std::move(locationFoundCallbacks_);
    locationFoundCallbacks_.clear();
    for (auto& callback : callbacks)
        callback(found);
}

void LocationManager::cancelTimer()
{
    if (locationCheckTimeoutTimer_) {
        locationCheckTimeoutTimer_->cancel();
        locationCheckTimeoutTimer_.reset();
    }
}

} // namespace vitrane::app
