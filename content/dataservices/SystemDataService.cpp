#include "content/dataservices/SystemDataService.h"

#include "content/backend/EndpointCatalogue.h"
#include "content/dataservices/SystemDataRequests.h"
#include "content/dataservices/SystemDataSteps.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace {

using foundation::logging::CallSite;
using foundation::logging::Level;
using foundation::logging::Log;

} // namespace

SystemDataService::SystemDataService() = default;
SystemDataService::~SystemDataService() = default;

const std::shared_ptr<SystemDataService>& SystemDataService::shared()
{
    static const std::shared_ptr<SystemDataService> service = std::make_shared<SystemDataService>();
    return service;
}

void SystemDataService::configure(std::shared_ptr<NetworkRequestManager> networkManager)
{
    {
        const std::lock_guard lock(mutex_);
        networkManager_ = std::move(networkManager);
    }
    showSystemDataServiceLogs_.store(false);
}

std::shared_ptr<NetworkRequestManager> SystemDataService::networkManager() const
{
    const std::lock_guard lock(mutex_);
    return networkManager_;
}

std::shared_ptr<NetworkRequestManager> SystemDataService::configuredManager() const
{
    auto manager = networkManager();
    if (!manager)
        sendError("The System Data Service is unconfigured.");
    return manager;
}

void SystemDataService::publish(std::function<void(SystemDataService&)> change)
{
    std::weak_ptr<SystemDataService> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak, change = std::move(change)] {
        if (const auto self = weak.lock())
            change(*self);
    });
}

void SystemDataService::sendError(const std::string& message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, message);
}

void SystemDataService::logInfo(std::string_view operation, const std::string& message, std::source_location where)
{
    const auto manager = Log::logManager();
    Log::log(Level::info, *manager, Log::name(), false, message, CallSite(where.file_name(), operation, where.line()));
}

// Countries and stores.

std::optional<Country> SystemDataService::countryForCode(const std::string& code) const
{
    const std::lock_guard lock(mutex_);
    const auto* country = systemdata::countryForCode(lookupCountries_, code);
    return country ? std::optional(*country) : std::nullopt;
}

void SystemDataService::fetchCountries()
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    send<std::vector<ServerCountry>>(*manager, Endpoint::Stores::fetchCountries(), true, true,
        [](SystemDataService& self, std::optional<std::vector<ServerCountry>> answer) {
            self.handleCountries(std::move(answer));
        });
}

void SystemDataService::handleCountries(std::optional<std::vector<ServerCountry>> answer)
{
    auto countries = systemdata::countriesFrom(answer.value_or(std::vector<ServerCountry>{}));
    auto names = systemdata::countryNames(countries);
    {
        const std::lock_guard lock(mutex_);
        lookupCountries_ = countries;
    }
    publish([countries = std::move(countries), names = std::move(names)](SystemDataService& self) mutable {
        self.countries_.set(std::move(countries));
        self.countryDisplayNames_.set(std::move(names));
    });
    // The lookups already hold the new countries, so the store answer is matched against them.
    fetchStores();
}

void SystemDataService::fetchStores()
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    {
        const std::lock_guard lock(mutex_);
        if (lookupCountries_.empty()) {
            sendError("No countries. Fetch the list of countries first.");
            return;
        }
    }
    send<std::vector<Store>>(*manager, Endpoint::Stores::fetchStores(), true, true,
        [](SystemDataService& self, std::optional<std::vector<Store>> answer) {
            self.handleStores(std::move(answer));
        });
}

void SystemDataService::handleStores(std::optional<std::vector<Store>> answer)
{
    if (!answer)
        return;
    std::vector<Country> countries;
    {
        const std::lock_guard lock(mutex_);
        countries = lookupCountries_;
    }
    auto grouping = systemdata::groupStores(std::move(*answer), countries);
    for (const auto& code : grouping.unknownCodes)
        sendError("There is no country for code: " + code);
    Store::setDefaultStore(grouping.defaultStore);
    logInfo("fetchStores()", "The default store is: " + grouping.defaultStore.description() + ".",
        std::source_location::current());
    publish([stores = std::move(grouping.stores)](
                SystemDataService& self) mutable { self.stores_.set(std::move(stores)); });
}

// Projects.

std::shared_ptr<QuelmProject> SystemDataService::quelmProjectWithID(std::int64_t id) const
{
    const std::lock_guard lock(mutex_);
    return systemdata::projectWithID(lookupProjects_, id);
}

} // namespace vitrane::core
