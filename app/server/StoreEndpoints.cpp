#include "app/server/StoreEndpoints.h"

#include "app/server/DeviceEndpoints.h"
#include "content/backend/Country.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/QVXHeader.h"
#include "content/dataservices/Store.h"
#include "foundation/coding/Coding.h"
#include "platform/location/Location.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::network::HTTPMethod;
using foundation::network::RequestMode;
using foundation::network::RequestTask;
using foundation::network::TolvarNetworkError;
using vitrane::core::Endpoint;
using vitrane::core::ErrorCollection;
using vitrane::core::UserNetworkError;

namespace {

Endpoint storeEndpoint(std::string path, RequestTask task, RequestMode mode)
{
    return Endpoint(std::move(path), HTTPMethod::GET, std::move(task), {},
        Endpoint::CachePolicy::useProtocolCachePolicy, mode, std::string(),
        ErrorCollection{UserNetworkError("Error", "An error occurred fetching the authenticating for device health"),
            std::nullopt});
}

void sendError(std::string message)
{
    vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, std::move(message));
}

} // namespace

namespace endpoints {

Endpoint countries()
{
    return storeEndpoint("/api/v1/stores/countries", RequestTask::requestPlain(), RequestMode::requiresAuth);
}

Endpoint stores(const vitrane::core::Country& country, const std::optional<platform::Coordinate>& location)
{
    std::map<std::string, std::string> parameters{{"country-code-2l", country.countryCode2L}};
    if (location) {
        parameters.emplace("latitude", coordinateText(location->latitude));
        parameters.emplace("longitude", coordinateText(location->longitude));
    }
    return storeEndpoint("/api/v1/stores/", queryTask(parameters), RequestMode::requiresAuth);
}

std::optional<Endpoint> storeHours(const vitrane::core::Store& store)
{
    // The number comes from the server; it must stay one segment of this path.
    const auto& number = store.storeNumber;
    if (number.empty() || number == "." || number == "..")
        return std::nullopt;
    return storeEndpoint("/api/v1/stores/" + vitrane::core::percentEncodedPathSegment(number) + "/hours-per-day",
        RequestTask::requestPlain(), RequestMode::requiresAuth);
}

Endpoint storeHoursUpdate(const std::string& notifyUUID)
{
    return storeEndpoint(
        "/api/v1/device/update/store/hours", queryTask({{"notifyUUID", notifyUUID}}), RequestMode::noAuth);
}

} // namespace endpoints

void handleStoreHoursUpdate(
    const foundation::network::RequestResult& result, const std::function<void(StoreHoursUpdateResult)>& completion)
{
    std::optional<foundation::AnyError> failure;
    if (result.isFailure()) {
        const auto& error = result.error();
        std::string text = "Update store hours failed with error: TXN ID: ";
        if (error.response() && error.response()->request()) {
            if (auto transaction = error.response()->request()->value(vitrane::core::QVXHeader::transactionID))
                text += *transaction;
        }
        sendError(std::move(text));
        failure = foundation::AnyError(error);
    } else if (const auto& response = result.value(); response.statusCode() >= 200 && response.statusCode() <= 299) {
        const auto& body = response.data();
        auto hours = foundation::coding::decode<vitrane::core::Store::StoreHours>(
            std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (hours.isSuccess()) {
            completion(StoreHoursUpdateResult::success(std::move(hours.value())));
            return;
        }
        failure = foundation::AnyError(hours.error());
    } else {
        failure = foundation::AnyError(TolvarNetworkError::statusCode(response));
    }
    sendError("Update store hours error: " + failure->description());
    completion(StoreHoursUpdateResult::failure(TolvarNetworkError::unknown(*failure)));
}

} // namespace vitrane::app
