#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/backend/Endpoint.h"

namespace platform {
struct Coordinate;
}
namespace vitrane::core {
struct QVXContentRequest;
}

namespace vitrane::app {

enum class ContentAssetID;
struct DeviceFacts;

// The device side of the content server's interface, one request each, described as data; the
// request manager adds the base address and the common headers when it sends them.
namespace endpoints {

using vitrane::core::Endpoint;

Endpoint translations(const std::string& locale);
// The store number travels as the endpoint's own store-number header, over the common one.
Endpoint planogramSync(const std::string& planoID, const std::string& storeNumber);
Endpoint zmmContent(
    const std::string& storeNumber, const std::string& productModelIdentifier, const std::string& zmmDeviceType);
Endpoint zmmContentUpdate(const std::string& notifyUUID);
Endpoint configurationUpdate(const std::string& notifyUUID);
Endpoint packageUpdate(const std::string& notifyUUID);
// The update requests that differ only in path and message.
Endpoint notifyUpdate(const std::string& path, const std::string& notifyUUID, const std::string& message);
Endpoint compareRegister(const std::string& pushToken);
// Nothing, after an error event, when the content request cannot be encoded.
std::optional<Endpoint> pricingUpdate(const std::string& notifyUUID, const vitrane::core::QVXContentRequest& request);
// Requires the signed-in session for a preview request.
std::optional<Endpoint> registerPrice(
    const vitrane::core::QVXContentRequest& request, const std::optional<std::string>& storeNumber);
// The body is {device key of the asset: notify UUID}, pretty printed with sorted keys.
Endpoint deviceStatus(ContentAssetID asset, const std::string& notifyUUID);
// The body as given: the encoded registration request.
Endpoint deviceRegister(std::vector<std::uint8_t> body);
Endpoint authenticateHealth();

// The body of the authenticate request, all texts; optional fields are left out when absent.
struct AuthenticateBody {
    std::string dsToken{};
    std::string serialNumber{};
    std::string deviceLocale{};
    std::string appVersion{};
    std::optional<std::string> productModelIdentifier{};
    std::optional<std::string> deviceType{};
    std::optional<std::string> clientIpAddress{};
    std::optional<std::string> latitude{};
    std::optional<std::string> longitude{};

    // The ticket and serial number with this device's facts, locale, version and location.
    static AuthenticateBody current(std::string dsToken, std::string serialNumber, const DeviceFacts& facts,
        const std::optional<platform::Coordinate>& location);
};
Endpoint authenticate(const AuthenticateBody& body);

// The key under which the device reports an asset's notify UUID ("zmmDeviceNotifyUUID", ...).
std::string deviceNotifyKey(ContentAssetID asset);

// A coordinate as the server reads it: the shortest text that reads back as the same number,
// a whole number with ".0".
std::string coordinateText(double value);

// The query of a GET request: the parameters URL-encoded, arrays without brackets, booleans as
// numbers (the store requests build theirs with it too).
foundation::network::RequestTask queryTask(const std::map<std::string, std::string>& parameters);

} // namespace endpoints

// The application's name in the server's headers and bodies.
inline constexpr std::string_view applicationName = "Vitrane Orvek";

} // namespace vitrane::app
