#include "content/builder/BuilderDataLists.h"

#include "content/builder/BuilderEndpoint.h"
#include "content/builder/PickerListEndpoints.h"
#include "content/builder/PickerListRecords.h"
#include "content/builder/PickerListSteps.h"
#include "content/builder/ServerQuelmProject.h"
#include "content/dataservices/ServerProducts.h"
#include "content/dataservices/SystemDataRequests.h"
#include "content/dataservices/SystemDataSteps.h"
#include "platform/time/Clock.h"

namespace vitrane::core {

namespace {

template <typename T> std::optional<T> valueOf(const foundation::Result<T, EndpointError>& result)
{
    if (result.isFailure())
        return std::nullopt;
    return result.value();
}

} // namespace

BuilderDataLists::BuilderDataLists(std::shared_ptr<SystemDataService> service)
    : service_(std::move(service))
{
}

// Country lookups.

std::optional<Country> BuilderDataLists::countryForLocale(const std::string& locale) const
{
    const std::lock_guard lock(service_->mutex_);
    const auto* country = systemdata::countryForLocale(service_->lookupCountries_, locale);
    return country ? std::optional(*country) : std::nullopt;
}

std::vector<Country> BuilderDataLists::countriesForCodes(const std::vector<std::string>& codes) const
{
    const std::lock_guard lock(service_->mutex_);
    return systemdata::countriesForCodes(service_->lookupCountries_, codes);
}

std::optional<Country> BuilderDataLists::countryWithName(const std::string& name) const
{
    const std::lock_guard lock(service_->mutex_);
    const auto* country = systemdata::countryWithName(service_->lookupCountries_, name);
    return country ? std::optional(*country) : std::nullopt;
}

std::vector<Country> BuilderDataLists::countriesWithNames(const std::vector<std::string>& names) const
{
    const std::lock_guard lock(service_->mutex_);
    return systemdata::countriesWithNames(service_->lookupCountries_, names);
}

std::vector<std::string> BuilderDataLists::countryNamesForCodes(const std::vector<std::string>& codes) const
{
    return systemdata::countryNames(countriesForCodes(codes));
}

// Projects and the product hierarchy.

void BuilderDataLists::fetchQuelmProjects()
{
    const auto manager = service_->configuredManager();
    if (!manager)
        return;
    service_->send<std::vector<ServerQuelmProject>>(*manager, PickerListEndpoints::quelmProjects(), true, true,
        [](SystemDataService& service, std::optional<std::vector<ServerQuelmProject>> answer) {
            handleProjects(service, std::move(answer));
        });
}

void BuilderDataLists::handleProjects(SystemDataService& service, std::optional<std::vector<ServerQuelmProject>> answer)
{
    auto projects = systemdata::projectsFrom(answer.value_or(std::vector<ServerQuelmProject>{}));
    {
        const std::lock_guard lock(service.mutex_);
        service.lookupProjects_ = projects;
    }
    service.publish([projects = std::move(projects)](
                        SystemDataService& self) mutable { self.quelmProjects_.set(std::move(projects)); });
}

void BuilderDataLists::fetchProductHierarchy(const Country& country)
{
    const auto manager = service_->configuredManager();
    if (!manager)
        return;
    if (service_->showSystemDataServiceLogs_.load())
        SystemDataService::logInfo("fetchProductHierarchy(for:)",
            "Fetching product hierarchy for " + country.countryName + ".", std::source_location::current());
    service_->send<ServerProducts>(*manager, PickerListEndpoints::productHierarchy(country.countryCode2L), true, true,
        [country](SystemDataService& service, std::optional<ServerProducts> answer) {
            handleHierarchy(service, country, std::move(answer));
        });
}

void BuilderDataLists::handleHierarchy(
    SystemDataService& service, const Country& country, std::optional<ServerProducts> answer)
{
    if (!answer)
        return;
    auto families = systemdata::familiesFrom(answer->products);
    service.publish([country, families = std::move(families)](SystemDataService& self) {
        self.productFamilies_.modify(
            [&](SystemDataService::FamilyMap& map) { map.insert_or_assign(country, families); });
        if (systemdata::isUnitedStates(country)) {
            self.productFamilyNamesForUS_.set(systemdata::familyNames(families));
            self.productFamilyDeviceTypesForUS_.set(systemdata::familyDeviceTypes(families));
        }
    });
}

// Catalogue lists.

void BuilderDataLists::fetchTypeNames(
    const Endpoint& endpoint, Published<std::vector<std::string>> SystemDataService::*list)
{
    const auto manager = service_->configuredManager();
    if (!manager)
        return;
    service_->send<std::vector<std::string>>(*manager, endpoint, false, true,
        [list](SystemDataService& self, std::optional<std::vector<std::string>> answer) {
            if (!answer)
                return;
            self.publish([list, types = systemdata::withLeadingEmpty(*answer)](
                             SystemDataService& service) mutable { (service.*list).set(std::move(types)); });
        });
}

void BuilderDataLists::fetchPackageTypes()
{
    if (const auto endpoint = valueOf(BuilderEndpoint::packageTypes()))
        fetchTypeNames(*endpoint, &SystemDataService::packageTypes_);
}

void BuilderDataLists::fetchExperienceTypes()
{
    if (const auto endpoint = valueOf(BuilderEndpoint::experienceTypes()))
        fetchTypeNames(*endpoint, &SystemDataService::experienceTypes_);
}

void BuilderDataLists::fetchExperiences()
{
    const auto manager = service_->configuredManager();
    if (!manager)
        return;
    const auto endpoint = valueOf(BuilderEndpoint::experiences());
    if (!endpoint)
        return;
    service_->send<std::vector<Experience>>(
        *manager, *endpoint, false, true, [](SystemDataService& self, std::optional<std::vector<Experience>> answer) {
            if (!answer)
                return;
            self.publish([experiences = std::move(*answer)](
                             SystemDataService& service) mutable { service.experiences_.set(std::move(experiences)); });
        });
}

void BuilderDataLists::fetchZMMDeviceTypes()
{
    const auto manager = service_->configuredManager();
    if (!manager)
        return;
    service_->send<ServerZMMDeviceTypes>(*manager, PickerListEndpoints::zmmDeviceTypes(), false, true,
        [](SystemDataService& self, std::optional<ServerZMMDeviceTypes> answer) {
            if (!answer) {
                SystemDataService::sendError("Failed to decode ZMM Device Types from server response");
                return;
            }
            self.publish([types = std::move(answer->zmmDeviceType)](SystemDataService& service) mutable {
                service.availableZMMDeviceTypes_.set(std::move(types));
            });
        });
}

void BuilderDataLists::fetchSupportedHeroProducts()
{
    const auto manager = service_->configuredManager();
    if (!manager)
        return;
    service_->send<std::vector<ServerSupportedHeroProduct>>(*manager, PickerListEndpoints::supportedProducts(), false,
        true, [](SystemDataService& self, std::optional<std::vector<ServerSupportedHeroProduct>> answer) {
            handleHeroProducts(self, std::move(answer),
                "Failed to decode supported hero products list from server response",
                &SystemDataService::supportedHeroProducts_);
        });
}

void BuilderDataLists::fetchAllHeroProducts()
{
    const auto manager = service_->configuredManager();
    if (!manager)
        return;
    const bool reportErrors = systemdata::reportsAllHeroProductErrors(platform::Clock::current().now());
    service_->send<std::vector<ServerSupportedHeroProduct>>(*manager, PickerListEndpoints::allSupportedProducts(),
        false, reportErrors,
        [](SystemDataService& self, std::optional<std::vector<ServerSupportedHeroProduct>> answer) {
            handleHeroProducts(self, std::move(answer), "Failed to decode all hero products list from server response",
                &SystemDataService::allHeroProducts_);
        });
}

void BuilderDataLists::handleHeroProducts(SystemDataService& service,
    std::optional<std::vector<ServerSupportedHeroProduct>> answer, const char* failure,
    Published<std::vector<Product>> SystemDataService::*property)
{
    if (!answer) {
        SystemDataService::sendError(failure);
        return;
    }
    service.publish([property, products = systemdata::productsFrom(*answer)](
                        SystemDataService& self) mutable { (self.*property).set(std::move(products)); });
}

void BuilderDataLists::fetchAll()
{
    service_->fetchCountries();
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
