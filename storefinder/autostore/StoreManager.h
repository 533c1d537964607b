#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/future/Future.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/reactive/ObservableObject.h"
#include "storefinder/autostore/StoreSearchConfiguration.h"
#include "storefinder/autostore/StoreSearchResponse.h"

namespace platform {
class LocationProvider;
struct Location;
enum class LocationAuthorizationStatus;
} // namespace platform

namespace vendrel::autostore {

// Finds, among the candidates of its configuration, the stores within the
// radius (feet) of the device's last known location, and publishes them as
// the closest store and the further ones by distance, each with its distance
// formatted for display. Belongs to the main thread; its diagnostics go to
// standard output.
class StoreManager final : public platform::ObservableObject, public std::enable_shared_from_this<StoreManager> {
    struct Token { };

public:
    using Response = std::optional<StoreSearchResponse>;

    // Hears the location provider's callbacks and asks for authorisation when
    // it is not determined yet (the system's provider when none is given).
    static std::shared_ptr<StoreManager> make(
        StoreSearchConfiguration configuration, std::shared_ptr<platform::LocationProvider> locationManager = {});
    StoreManager(Token, StoreSearchConfiguration configuration);
    ~StoreManager() override;

    platform::Published<StoreSearchConfiguration> configuration;
    platform::Published<std::shared_ptr<platform::LocationProvider>> locationManager;
    platform::Published<Response> storeResponse;

    // One search from the last known location, on the calling (main) thread.
    void searchStores();
    // Without a closest store, the first further store becomes it.
    void promoteClosestStore();
    // The search runs off the main thread; its result is published on the main
    // queue, and the future completes there with `storeResponse` after that.
    // Searches run one after another, so the last one started publishes last.
    foundation::Future<Response> findStores();

    // The location provider's callbacks.
    void locationManagerDidChangeAuthorization();
    void locationManagerDidChangeAuthorizationStatus(platform::LocationAuthorizationStatus status);
    void locationManagerDidUpdateLocations(const std::vector<platform::Location>& locations);

    // A search as the writes and lines it makes, in order.
    struct Step {
        std::optional<Response> response;
        std::string line;
    };

private:
    void apply(const std::vector<Step>& steps);

    platform::DispatchQueue searchQueue_;
};

} // namespace vendrel::autostore
