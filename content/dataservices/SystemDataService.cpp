#include "content/dataservices/SystemDataService.h"

#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/dataservices/SystemDataSteps.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace {

using foundation::logging::CallSite;
using foundation::logging::Level;
using foundation::logging::Log;

void sendError(const std::string& message)
{
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, message);
}

// Logs under the operation's own name, as the service's lines have always been filed.
void logInfo(std::string_view operation, const std::string& message, std::source_location where)
{
    const auto manager = Log::logManager();
    Log::log(Level::info, *manager, Log::name(), false, message, CallSite(where.file_name(), operation, where.line()));
}

// The service's own decoder: default settings.
const foundation::coding::DecodeOptions& serviceDecoder()
{
    static const foundation::coding::DecodeOptions options{};
    return options;
}

template <typename T> std::optional<T> valueOf(const foundation::Result<T, EndpointError>& result)
{
    if (result.isFailure())
        return std::nullopt;
    return result.value();
}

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

template <typename T>
void SystemDataService::send(NetworkRequestManager& manager, const Endpoint& endpoint, bool ownDecoder,
    bool reportErrors, std::function<void(SystemDataService&, std::optional<T>)> step)
{
    std::weak_ptr<SystemDataService> weak = weak_from_this();
    manager.request<T>(endpoint, networkResponseHandlerQueue(),
        ownDecoder ? std::optional(serviceDecoder()) : std::nullopt, reportErrors, {},
        std::function<void(std::optional<T>)>([weak, step = std::move(step)](std::optional<T> answer) {
            if (const auto self = weak.lock())
                step(*self, std::move(answer));
        }));
}

void SystemDataService::publish(std::function<void(SystemDataService&)> change)
{
    std::weak_ptr<SystemDataService> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak, change = std::move(change)] {
        if (const auto self = weak.lock())
            change(*self);
    });
}

// Countries and stores.

std::optional<Country> SystemDataService::countryForLocale(const std::string& locale) const
{
    const std::lock_guard lock(mutex_);
    const auto* country = systemdata::countryForLocale(lookupCountries_, locale);
    return country ? std::optional(*country) : std::nullopt;
}

std::optional<Country> SystemDataService::countryForCode(const std::string& code) const
{
    const std::lock_guard lock(mutex_);
    const auto* country = systemdata::countryForCode(lookupCountries_, code);
    return country ? std::optional(*country) : std::nullopt;
}

std::vector<Country> SystemDataService::countriesForCodes(const std::vector<std::string>& codes) const
{
    const std::lock_guard lock(mutex_);
    return systemdata::countriesForCodes(lookupCountries_, codes);
}

std::optional<Country> SystemDataService::countryWithName(const std::string& name) const
{
    const std::lock_guard lock(mutex_);
    const auto* country = systemdata::countryWithName(lookupCountries_, name);
    return country ? std::optional(*country) : std::nullopt;
}

std::vector<Country> SystemDataService::countriesWithNames(const std::vector<std::string>& names) const
{
    const std::lock_guard lock(mutex_);
    return systemdata::countriesWithNames(lookupCountries_, names);
}

std::vector<std::string> SystemDataService::countryNamesForCodes(const std::vector<std::string>& codes) const
{
    return systemdata::countryNames(countriesForCodes(codes));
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

// Projects and the product hierarchy.

std::shared_ptr<QuelmProject> SystemDataService::quelmProjectWithID(std::int64_t id) const
{
    const std::lock_guard lock(mutex_);
    return systemdata::projectWithID(lookupProjects_, id);
}

void SystemDataService::fetchQuelmProjects()
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    send<std::vector<ServerQuelmProject>>(*manager, Endpoint::quelmProjects(), true, true,
        [](SystemDataService& self, std::optional<std::vector<ServerQuelmProject>> answer) {
            self.handleProjects(std::move(answer));
        });
}

void SystemDataService::handleProjects(std::optional<std::vector<ServerQuelmProject>> answer)
{
    auto projects = systemdata::projectsFrom(answer.value_or(std::vector<ServerQuelmProject>{}));
    {
        const std::lock_guard lock(mutex_);
        lookupProjects_ = projects;
    }
    publish([projects = std::move(projects)](
                SystemDataService& self) mutable { self.quelmProjects_.set(std::move(projects)); });
}

void SystemDataService::fetchProductHierarchy(const Country& country)
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    if (showSystemDataServiceLogs_.load())
        logInfo("fetchProductHierarchy(for:)", "Fetching product hierarchy for " + country.countryName + ".",
            std::source_location::current());
    send<ServerProducts>(*manager, Endpoint::productHierarchy(country.countryCode2L), true, true,
        [country](SystemDataService& self, std::optional<ServerProducts> answer) {
            self.handleHierarchy(country, std::move(answer));
        });
}

void SystemDataService::handleHierarchy(const Country& country, std::optional<ServerProducts> answer)
{
    if (!answer)
        return;
    auto families = systemdata::familiesFrom(answer->products);
    publish([country, families = std::move(families)](SystemDataService& self) {
        self.productFamilies_.modify([&](FamilyMap& map) { map.insert_or_assign(country, families); });
        if (systemdata::isUnitedStates(country)) {
            self.productFamilyNamesForUS_.set(systemdata::familyNames(families));
            self.productFamilyDeviceTypesForUS_.set(systemdata::familyDeviceTypes(families));
        }
    });
}

// Catalogue lists.

void SystemDataService::fetchTypeNames(
    const Endpoint& endpoint, Published<std::vector<std::string>> SystemDataService::*list)
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    send<std::vector<std::string>>(*manager, endpoint, false, true,
        [list](SystemDataService& self, std::optional<std::vector<std::string>> answer) {
            if (!answer)
                return;
            self.publish([list, types = systemdata::withLeadingEmpty(*answer)](
                             SystemDataService& service) mutable { (service.*list).set(std::move(types)); });
        });
}

void SystemDataService::fetchPackageTypes()
{
    if (const auto endpoint = valueOf(Endpoint::Builder::packageTypes()))
        fetchTypeNames(*endpoint, &SystemDataService::packageTypes_);
}

void SystemDataService::fetchExperienceTypes()
{
    if (const auto endpoint = valueOf(Endpoint::Builder::experienceTypes()))
        fetchTypeNames(*endpoint, &SystemDataService::experienceTypes_);
}

void SystemDataService::fetchExperiences()
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    const auto endpoint = valueOf(Endpoint::Builder::experiences());
    if (!endpoint)
        return;
    send<std::vector<Experience>>(
        *manager, *endpoint, false, true, [](SystemDataService& self, std::optional<std::vector<Experience>> answer) {
            if (!answer)
                return;
            self.publish([experiences = std::move(*answer)](
                             SystemDataService& service) mutable { service.experiences_.set(std::move(experiences)); });
        });
}

void SystemDataService::fetchZMMDeviceTypes()
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    send<ServerZMMDeviceTypes>(*manager, Endpoint::zmmDeviceTypes(), false, true,
        [](SystemDataService& self, std::optional<ServerZMMDeviceTypes> answer) {
            if (!answer) {
                sendError("Failed to decode ZMM Device Types from server response");
                return;
            }
            self.publish([types = std::move(answer->zmmDeviceType)](SystemDataService& service) mutable {
                service.availableZMMDeviceTypes_.set(std::move(types));
            });
        });
}

void SystemDataService::fetchSupportedHeroProducts()
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    send<std::vector<ServerSupportedHeroProduct>>(*manager, Endpoint::supportedProducts(), false, true,
        [](SystemDataService& self, std::optional<std::vector<ServerSupportedHeroProduct>> answer) {
            self.handleHeroProducts(std::move(answer),
                "Failed to decode supported hero products list from server response",
                &SystemDataService::supportedHeroProducts_);
        });
}

void SystemDataService::fetchAllHeroProducts()
{
    const auto manager = configuredManager();
    if (!manager)
        return;
    const bool reportErrors = systemdata::reportsAllHeroProductErrors(platform::Clock::current().now());
    send<std::vector<ServerSupportedHeroProduct>>(*manager, Endpoint::allSupportedProducts(), false, reportErrors,
        [](SystemDataService& self, std::optional<std::vector<ServerSupportedHeroProduct>> answer) {
            self.handleHeroProducts(std::move(answer), "Failed to decode all hero products list from server response",
                &SystemDataService::allHeroProducts_);
        });
}

void SystemDataService::handleHeroProducts(std::optional<std::vector<ServerSupportedHeroProduct>> answer,
    const char* failure, Published<std::vector<Product>> SystemDataService::*property)
{
    if (!answer) {
        sendError(failure);
        return;
    }
    publish([property, products = systemdata::productsFrom(*answer)](
                SystemDataService& self) mutable { (self.*property).set(std::move(products)); });
}

void SystemDataService::fetchAll()
{
    fetchCountries();
    fetchQuelmProjects();
    fetchProductHierarchy(Country::unitedStates());
    fetchPackageTypes();
    fetchExperienceTypes();
    fetchExperiences();
    fetchZMMDeviceTypes();
    fetchSupportedHeroProducts();
    fetchAllHeroProducts();
}

} // namespace vitrane::core
