#include "storefinder/autostore/StoreManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/location/LocationProvider.h"
#include "storefinder/autostore/DistanceFormatter.h"
#include "storefinder/core/StandardOutput.h"

namespace vendrel::autostore {
namespace {

using platform::LocationAuthorizationStatus;
using Steps = std::vector<StoreManager::Step>;

constexpr double kMetresPerFoot = 0.3048;

void requireMain(const char* what)
{
#ifndef NDEBUG
    if (!platform::DispatchQueue::isMainThread()) {
        std::fprintf(stderr, "StoreManager: %s called off the main thread; it belongs to the main thread\n", what);
        std::fflush(stderr);
        std::abort();
    }
#else
    (void)what;
#endif
}

void write(Steps& steps, const StoreManager::Response& response)
{
    steps.push_back({response, {}});
}

void print(Steps& steps, std::string line)
{
    steps.push_back({std::nullopt, std::move(line)});
}

void promote(StoreManager::Response& response, Steps& steps)
{
    if (response && response->closestStore) {
        return;
    }
    if (response && response->otherStoresWithinRadius && !response->otherStoresWithinRadius->empty()) {
        auto& others = *response->otherStoresWithinRadius;
        response->closestStore = others.front();
        others.erase(others.begin());
        write(steps, response);
        return;
    }
    print(steps, "closestStore is nil...");
    print(steps, "...and storeResponse.otherStoresWithinRadius is nil or empty");
}

Steps search(const StoreSearchConfiguration& configuration, const std::optional<platform::Location>& location)
{
    Steps steps;
    StoreManager::Response response = StoreSearchResponse{};
    write(steps, response);
    if (!location) {
        print(steps, "device location unknown");
        return steps;
    }
    if (!location->coordinate.isValid()) {
        print(steps, "device location invalid");
        return steps;
    }
    const auto& here = location->coordinate;
    const double radius = static_cast<double>(configuration.radius());
    for (const auto& candidate : configuration.stores) {
        if (!candidate) {
            continue;
        }
        const double feet
            = platform::distanceInMetres(here, {candidate->latitude(), candidate->longitude()}) / kMetresPerFoot;
        if (!(feet < radius)) {
            continue;
        }
        // No image address of the candidate's own: the record's rule makes it from the store number.
        Store store(candidate->storeName(), candidate->latitude(), candidate->longitude(), candidate->storeNumber(),
            candidate->city(), candidate->country(), candidate->additionalInfo(), formattedDistance(feet));
        if (!response->closestStore) {
            response->closestStore = std::move(store);
        } else if (response->otherStoresWithinRadius) {
            response->otherStoresWithinRadius->push_back(std::move(store));
        } else {
            response->otherStoresWithinRadius = std::vector<Store>{std::move(store)};
        }
        write(steps, response);
    }
    if (response->otherStoresWithinRadius && response->otherStoresWithinRadius->size() >= 2) {
        auto distance = [&](const Store& store) {
            return platform::distanceInMetres(here, {store.latitude(), store.longitude()});
        };
        std::stable_sort(response->otherStoresWithinRadius->begin(), response->otherStoresWithinRadius->end(),
            [&](const Store& a, const Store& b) { return distance(a) < distance(b); });
        write(steps, response);
    }
    promote(response, steps);
    return steps;
}

} // namespace

std::shared_ptr<StoreManager> StoreManager::make(
    StoreSearchConfiguration configuration, std::shared_ptr<platform::LocationProvider> locationManager)
{
    auto manager = std::make_shared<StoreManager>(Token{}, std::move(configuration));
    if (!locationManager) {
        locationManager = platform::LocationProvider::makeDefault();
    }
    std::weak_ptr<StoreManager> weak = manager;
    locationManager->setHandlers({
        .authorizationChanged =
            [weak](LocationAuthorizationStatus status) {
                if (auto self = weak.lock()) {
                    self->locationManagerDidChangeAuthorization();
                    self->locationManagerDidChangeAuthorizationStatus(status);
                }
            },
        .locationsUpdated =
            [weak](const std::vector<platform::Location>& locations) {
                if (auto self = weak.lock()) {
                    self->locationManagerDidUpdateLocations(locations);
                }
            },
    });
    manager->locationManager = locationManager;
    // The system's provider learns a location only once it runs: asking here
    // starts it, so a search soon after creation finds one.
    if (locationManager->authorizationStatus() == LocationAuthorizationStatus::notDetermined) {
        locationManager->requestWhenInUseAuthorization();
    }
    return manager;
}

StoreManager::StoreManager(Token, StoreSearchConfiguration configuration)
    : configuration(this, std::move(configuration))
    , locationManager(this)
    , storeResponse(this)
    , searchQueue_(platform::DispatchQueue::serial("vendrel.autostore.search"))
{
}

// The provider's handlers hold the manager weakly, so they outlive it harmlessly
// (and a provider shared with a newer manager keeps that one's handlers).
StoreManager::~StoreManager() = default;

void StoreManager::apply(const std::vector<Step>& steps)
{
    for (const auto& step : steps) {
        if (step.response) {
            storeResponse = *step.response;
        } else {
            printLine(step.line);
        }
    }
}

void StoreManager::searchStores()
{
    requireMain("searchStores()");
    const auto& provider = locationManager.get();
    apply(search(configuration.get(), provider ? provider->lastLocation() : std::nullopt));
}

void StoreManager::promoteClosestStore()
{
    requireMain("promoteClosestStore()");
    Response response = storeResponse.get();
    Steps steps;
    promote(response, steps);
    apply(steps);
}

foundation::Future<StoreManager::Response> StoreManager::findStores()
{
    requireMain("findStores()");
    foundation::Future<Response> result;
    std::weak_ptr<StoreManager> weak = weak_from_this();
    // The configuration is read now, on the main thread that writes it.
    searchQueue_.async([weak, result, configuration = configuration.get(), provider = locationManager.get()] {
        auto steps = std::make_shared<Steps>(search(configuration, provider ? provider->lastLocation() : std::nullopt));
        // The main queue runs blocks in order, and this queue posts one search's
        // publication before the next search starts: the last search publishes last.
        platform::DispatchQueue::main().async([weak, result, steps] {
            Response response;
            if (auto self = weak.lock()) {
                self->apply(*steps);
                response = self->storeResponse.get();
            } else {
                for (const auto& step : *steps) {
                    if (step.response) {
                        response = *step.response;
                    }
                }
            }
            result.complete(std::move(response));
        });
    });
    return result;
}

void StoreManager::locationManagerDidChangeAuthorization()
{
    auto provider = locationManager.get();
    if (!provider) {
        return;
    }
    switch (provider->authorizationStatus()) {
    case LocationAuthorizationStatus::authorizedAlways:
    case LocationAuthorizationStatus::authorizedWhenInUse:
        printLine("status is authorized");
        break;
    case LocationAuthorizationStatus::notDetermined:
        printLine("status is not determined");
        provider->requestWhenInUseAuthorization();
        break;
    default:
        printLine("default status");
        break;
    }
}

void StoreManager::locationManagerDidChangeAuthorizationStatus(LocationAuthorizationStatus status)
{
    printLine("locationManager(_:didChangeAuthorization:) " + std::to_string(static_cast<int>(status)));
}

void StoreManager::locationManagerDidUpdateLocations(const std::vector<platform::Location>& locations)
{
    if (locations.empty()) {
        return;
    }
    printLine("locationManager(_:didUpdateLocations:) " + locations.front().description());
}

} // namespace vendrel::autostore
