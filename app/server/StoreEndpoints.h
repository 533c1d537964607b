#pragma once

#include <functional>
#include <optional>
#include <string>

#include "content/backend/Endpoint.h"
#include "content/dataservices/StoreHours.h"
#include "foundation/core/Result.h"
#include "foundation/network/NetworkManager.h"

namespace platform {
struct Coordinate;
}
namespace vitrane::core {
struct Country;
struct Store;
} // namespace vitrane::core

namespace vitrane::app {

namespace endpoints {

using vitrane::core::Endpoint;

// The server's store data for the device.
Endpoint countries();
// "country-code-2l", and with a location its latitude and longitude as decimal texts.
Endpoint stores(const vitrane::core::Country& country, const std::optional<platform::Coordinate>& location);
// The store number is one percent-encoded path segment; nothing for a store whose number is
// empty, "." or "..", which would name another path.
std::optional<Endpoint> storeHours(const vitrane::core::Store& store);
Endpoint storeHoursUpdate(const std::string& notifyUUID);

} // namespace endpoints

using StoreHoursUpdateResult
    = foundation::Result<vitrane::core::Store::StoreHours, foundation::network::TolvarNetworkError>;

// The answer to a store-hours update: 2xx decoded as store hours, anything else a failure wrapped
// as the network layer's `unknown` error, after the error events that say what failed. Calls
// the completion once, on the calling queue; stores nothing.
void handleStoreHoursUpdate(
    const foundation::network::RequestResult& result, const std::function<void(StoreHoursUpdateResult)>& completion);

} // namespace vitrane::app
