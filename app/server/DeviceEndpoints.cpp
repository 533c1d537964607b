#include "app/server/DeviceEndpoints.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/localization/LocalizationManager.h"
#include "app/server/DeviceFacts.h"
#include "app/session/ContentStatusMap.h"
#include "content/backend/QVXContentRequest.h"
#include "content/backend/QVXHeader.h"
#include "content/files/JSONCoding.h"
#include "content/support/AppVersionInfo.h"
#include "foundation/json/JSONWriter.h"
#include "platform/location/Location.h"
#include "platform/support/UTF8.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app::endpoints {

using foundation::network::HTTPMethod;
using foundation::network::ParameterEncoding;
using foundation::network::Parameters;
using foundation::network::RequestMode;
using foundation::network::RequestTask;
using vitrane::core::ErrorCollection;
using vitrane::core::UserNetworkError;

namespace {

Endpoint deviceEndpoint(std::string path, HTTPMethod method, RequestTask task, RequestMode mode, std::string message,
    Endpoint::HeaderFields headers = {})
{
    return Endpoint(std::move(path), method, std::move(task), std::move(headers),
        Endpoint::CachePolicy::useProtocolCachePolicy, mode, std::string(),
        ErrorCollection{UserNetworkError("Error", std::move(message)), std::nullopt});
}

ParameterEncoding queryEncoding()
{
    return ParameterEncoding::urlEncoding(
        ParameterEncoding::ArrayEncoding::noBrackets, ParameterEncoding::BoolEncoding::numeric);
}

void sendError(std::string message)
{
    vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, std::move(message));
}

// Whether every text of the value, keys included, is UTF-8: JSON can carry nothing else, and a
// repaired text would ask the server for other content.
bool holdsOnlyUTF8(const boost::json::value& value)
{
    if (const auto* text = value.if_string())
        return platform::isValidUTF8(std::string_view(text->data(), text->size()));
    if (const auto* array = value.if_array())
        return std::all_of(array->begin(), array->end(), holdsOnlyUTF8);
    if (const auto* object = value.if_object())
        return std::all_of(object->begin(), object->end(), [](const auto& member) {
            return platform::isValidUTF8(std::string_view(member.key().data(), member.key().size()))
                && holdsOnlyUTF8(member.value());
        });
    return true;
}

// The content request as compact JSON, or nothing after the event that names the failed step.
std::optional<std::vector<std::uint8_t>> contentRequestBody(const vitrane::core::QVXContentRequest& request)
{
    const auto dictionary = vitrane::core::asDictionary(request);
    if (dictionary.isFailure()) {
        sendError("Could not encode ContentRequestObject as dictionary");
        return std::nullopt;
    }
    const boost::json::value json(dictionary.value());
    const auto text = holdsOnlyUTF8(json) ? foundation::JSONWriter::write(json) : std::nullopt;
    if (!text) {
        sendError("Could not JSON encode the ContentRequestObject");
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

constexpr const char* healthMessage = "An error occurred fetching the authenticating for device health";
constexpr const char* latestPricingMessage = "An error occurred fetching the latest pricing information";

} // namespace

Endpoint translations(const std::string& locale)
{
    return deviceEndpoint("/api/v1/translation/translations", HTTPMethod::GET, queryTask({{"locale", locale}}),
        RequestMode::noAuth, latestPricingMessage);
}

Endpoint planogramSync(const std::string& planoID, const std::string& storeNumber)
{
    return deviceEndpoint("/api/v1/planogram/sync", HTTPMethod::GET, queryTask({{"planoID", planoID}}),
        RequestMode::requiresAuth, "An error occurred fetching Planogram details",
        {{std::string(vitrane::core::QVXHeader::storeNumber), storeNumber}});
}

Endpoint zmmContent(
    const std::string& storeNumber, const std::string& productModelIdentifier, const std::string& zmmDeviceType)
{
    return deviceEndpoint("/api/v1/zmm/content", HTTPMethod::GET,
        queryTask({{"store-number", storeNumber}, {"product-model-identifier", productModelIdentifier},
            {"zmm-device-type", zmmDeviceType}}),
        RequestMode::requiresAuth, healthMessage);
}

Endpoint zmmContentUpdate(const std::string& notifyUUID)
{
    return deviceEndpoint("/api/v1/device/update/zmm", HTTPMethod::GET, queryTask({{"notifyUUID", notifyUUID}}),
        RequestMode::noAuth, healthMessage);
}

Endpoint notifyUpdate(const std::string& path, const std::string& notifyUUID, const std::string& message)
{
    return deviceEndpoint(path, HTTPMethod::GET, queryTask({{"notifyUUID", notifyUUID}}), RequestMode::noAuth, message);
}

Endpoint configurationUpdate(const std::string& notifyUUID)
{
    return notifyUpdate(
        "/api/v1/device/update/configuration", notifyUUID, "An error occurred fetching the app configuration update");
}

Endpoint packageUpdate(const std::string& notifyUUID)
{
    return notifyUpdate("/api/v1/device/update/package", notifyUUID, "An error occurred fetching a package update");
}

Endpoint compareRegister(const std::string& pushToken)
{
    return deviceEndpoint("/api/v1/device/compare/register", HTTPMethod::POST,
        RequestTask::requestParameters(Parameters(std::map<std::string, std::string>{{"pushToken", pushToken}}),
            ParameterEncoding::jsonEncoding()),
        RequestMode::noAuth, "An error occurred registering for push notifications");
}

std::optional<Endpoint> pricingUpdate(const std::string& notifyUUID, const vitrane::core::QVXContentRequest& request)
{
    auto body = contentRequestBody(request);
    if (!body)
        return std::nullopt;
    return deviceEndpoint("/api/v1/device/update/price", HTTPMethod::POST,
        RequestTask::requestCompositeData(
            std::move(*body), Parameters(std::map<std::string, std::string>{{"notifyUUID", notifyUUID}})),
        RequestMode::noAuth, "An error occurred fetching pricing update");
}

std::optional<Endpoint> registerPrice(
    const vitrane::core::QVXContentRequest& request, const std::optional<std::string>& storeNumber)
{
    auto body = contentRequestBody(request);
    if (!body)
        return std::nullopt;
    Endpoint::HeaderFields headers;
    if (storeNumber)
        headers.emplace(vitrane::core::QVXHeader::storeNumber, *storeNumber);
    return deviceEndpoint("/api/v1/device/register/price", HTTPMethod::POST, RequestTask::requestData(std::move(*body)),
        request.preview ? RequestMode::requiresAuth : RequestMode::noAuth, latestPricingMessage, std::move(headers));
}

std::string deviceNotifyKey(ContentAssetID asset)
{
    switch (asset) {
    case ContentAssetID::package:
        return "packageDeviceNotifyUUID";
    case ContentAssetID::pricing:
        return "pricingDeviceNotifyUUID";
    case ContentAssetID::storeHours:
        return "storeHourDeviceNotifyUUID";
    case ContentAssetID::appConfig:
        return "configDeviceNotifyUUID";
    case ContentAssetID::storeConfig:
        return "secureConfigDeviceNotifyUUID";
    case ContentAssetID::video:
        return "zmmDeviceNotifyUUID";
    }
    return {};
}

Endpoint deviceStatus(ContentAssetID asset, const std::string& notifyUUID)
{
    boost::json::object status;
    status[deviceNotifyKey(asset)] = notifyUUID;
    const auto text = foundation::JSONWriter::write(status, {.prettyPrinted = true, .sortedKeys = true});
    std::vector<std::uint8_t> body;
    if (text)
        body.assign(text->begin(), text->end());
    return deviceEndpoint("/api/v1/device/status", HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        RequestMode::noAuth, "An error occurred posting the device status");
}

Endpoint deviceRegister(std::vector<std::uint8_t> body)
{
    return deviceEndpoint("/api/v1/device/register", HTTPMethod::POST, RequestTask::requestData(std::move(body)),
        RequestMode::requiresAuth, "An error occurred while registering the device");
}

Endpoint authenticateHealth()
{
    return deviceEndpoint("/api/v1/authenticate/health", HTTPMethod::GET, RequestTask::requestPlain(),
        RequestMode::noAuth, healthMessage);
}

AuthenticateBody AuthenticateBody::current(std::string dsToken, std::string serialNumber, const DeviceFacts& facts,
    const std::optional<platform::Coordinate>& location)
{
    AuthenticateBody body;
    body.dsToken = std::move(dsToken);
    body.serialNumber = std::move(serialNumber);
    body.deviceLocale = LocalizationManager::currentLocaleIdentifier();
    body.appVersion = vitrane::core::AppVersionInfo::current().appVersion;
    if (facts.productType)
        body.productModelIdentifier = facts.productType();
    if (facts.productName)
        body.deviceType = facts.productName();
    if (facts.primaryIPV4Address)
        body.clientIpAddress = facts.primaryIPV4Address();
    if (location) {
        body.latitude = coordinateText(location->latitude);
        body.longitude = coordinateText(location->longitude);
    }
    return body;
}

Endpoint authenticate(const AuthenticateBody& body)
{
    boost::json::object parameters{{"dsToken", body.dsToken}, {"serialNumber", body.serialNumber},
        {"deviceLocale", body.deviceLocale}, {"appVersion", body.appVersion}, {"appName", applicationName}};
    const auto add = [&](const char* key, const std::optional<std::string>& value) {
        if (value)
            parameters[key] = *value;
    };
    add("productModelIdentifier", body.productModelIdentifier);
    add("deviceType", body.deviceType);
    add("clientIpAddress", body.clientIpAddress);
    add("latitude", body.latitude);
    add("longitude", body.longitude);
    return deviceEndpoint("/api/v1/authenticate", HTTPMethod::POST,
        RequestTask::requestParameters(Parameters(std::move(parameters)), ParameterEncoding::jsonEncoding()),
        RequestMode::requiresAuth, "An error occurred authenticating with the server");
}

RequestTask queryTask(const std::map<std::string, std::string>& parameters)
{
    return RequestTask::requestParameters(Parameters(parameters), queryEncoding());
}

std::string coordinateText(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace vitrane::app::endpoints
