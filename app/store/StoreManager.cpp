#include "app/store/StoreManager.h"

#include <algorithm>
#include <utility>

#include "app/errors/QVAError.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/dataservices/SystemDataService.h"
#include "foundation/coding/Coding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::AnyError;
using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;
using vitrane::core::Store;

namespace {

void sendStoreEvent(vitrane::ui::SystemEventType type, std::string message)
{
    vitrane::ui::SystemEventManager::shared()->send(type, std::move(message));
}

// A request that cannot be built fails as the network layer's unknown error.
StoreManager::StoreHoursResult storeRequestNotBuilt()
{
    return StoreManager::StoreHoursResult::failure(
        TolvarNetworkError::unknown(AnyError(QVAError(QVAError::Kind::unknown))));
}

} // namespace

StoreManager::StoreManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
}

StoreManager::~StoreManager() = default;

const platform::CurrentValueSubject<std::vector<Store>>& StoreManager::allStores()
{
    static const platform::CurrentValueSubject<std::vector<Store>> stores{std::vector<Store>{}};
    return stores;
}

std::vector<Store> StoreManager::completedStores(
    std::vector<Store> stores, const vitrane::core::SystemDataService& dataService)
{
    std::vector<Store> kept;
    kept.reserve(stores.size());
    for (auto& store : stores) {
        const auto& code = store.country.countryCode2L;
        // The lookup also tries three-letter codes; only the two-letter code counts here.
        auto country = dataService.countryForCode(code);
        if (!country || country->countryCode2L != code) {
            sendStoreEvent(vitrane::ui::SystemEventType::error, "There is no country for code: " + code);
            continue;
        }
        store.country = std::move(*country);
        kept.push_back(std::move(store));
    }
    // Text order, so "R10" comes before "R9".
    std::stable_sort(
        kept.begin(), kept.end(), [](const Store& a, const Store& b) { return a.storeNumber < b.storeNumber; });
    return kept;
}

void StoreManager::fetchAllStores()
{
    const auto manager = collaborators_.networkManager ? collaborators_.networkManager() : nullptr;
    if (!manager)
        return;
    auto dataService = collaborators_.systemDataService ? collaborators_.systemDataService
                                                        : vitrane::core::SystemDataService::shared();
    manager->request<std::vector<Store>>(vitrane::core::Endpoint::Stores::fetchStores(),
        vitrane::core::networkResponseHandlerQueue(), foundation::coding::DecodeOptions{}, true, nullptr,
        std::function<void(std::optional<std::vector<Store>>)>([dataService](std::optional<std::vector<Store>> answer) {
            if (!answer)
                return;
            auto stores = completedStores(std::move(*answer), *dataService);
            platform::DispatchQueue::main().async([stores = std::move(stores)] { allStores().send(stores); });
        }));
}

void StoreManager::fetchStoreHours(const Store& store, StoreHoursCompletion completion)
{
    sendStoreEvent(vitrane::ui::SystemEventType::info, "FetchStoreHours for store - " + store.storeNumber);
    const auto manager = collaborators_.networkManager ? collaborators_.networkManager() : nullptr;
    const auto endpoint = endpoints::storeHours(store);
    if (!endpoint || !manager) {
        completion(storeRequestNotBuilt());
        return;
    }
    manager->request(*endpoint, platform::DispatchQueue::main(), true, nullptr,
        [completion = std::move(completion)](RequestResult result) {
            if (result.isFailure())
                return completion(StoreHoursResult::failure(result.error()));
            const auto& response = result.value();
            const auto& body = response.data();
            auto hours = foundation::coding::decode<Store::StoreHours>(
                std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            if (hours.isFailure())
                return completion(
                    StoreHoursResult::failure(TolvarNetworkError::objectMapping(AnyError(hours.error()), response)));
            completion(StoreHoursResult::success(std::move(hours.value())));
        });
}

void StoreManager::fetchStoreHoursUpdate(const std::string& notifyUUID, StoreHoursCompletion completion)
{
    sendStoreEvent(vitrane::ui::SystemEventType::info, "FetchStoreHours update for AssetID - " + notifyUUID);
    const auto manager = collaborators_.networkManager ? collaborators_.networkManager() : nullptr;
    if (!manager) {
        completion(storeRequestNotBuilt());
        return;
    }
    manager->request(endpoints::storeHoursUpdate(notifyUUID), vitrane::core::networkResponseHandlerQueue(), true,
        nullptr,
        [completion = std::move(completion)](RequestResult result) { handleStoreHoursUpdate(result, completion); });
}

} // namespace vitrane::app
