#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/backend/Country.h"
#include "content/dataservices/SystemDataService.h"

namespace vitrane::core {

class Endpoint;
struct ServerProducts;
struct ServerQuelmProject;
struct ServerSupportedHeroProduct;

// The lists of the builder's pickers, fetched into the system data service: projects, the
// product hierarchy of a country, package and experience types, experiences, ZMM device types and
// hero products, and the country lookups the pickers use. Each fetch sends one request through the
// service's request path and publishes what arrives in the service's lists, on the main queue; the
// answers hold the service weakly, so this object may go before they arrive. The lookups read
// the countries of the service's last country answer, from any thread.
class BuilderDataLists {
public:
    explicit BuilderDataLists(std::shared_ptr<SystemDataService> service = SystemDataService::shared());

    const std::shared_ptr<SystemDataService>& service() const { return service_; }

    // Texts compared exactly.
    std::optional<Country> countryForLocale(const std::string& locale) const;
    std::vector<Country> countriesForCodes(const std::vector<std::string>& codes) const;
    std::optional<Country> countryWithName(const std::string& name) const;
    std::vector<Country> countriesWithNames(const std::vector<std::string>& names) const;
    std::vector<std::string> countryNamesForCodes(const std::vector<std::string>& codes) const;

    void fetchQuelmProjects();
    // Logged while the service is unconfigured.
    void fetchProductHierarchy(const Country& country);
    void fetchPackageTypes();
    void fetchExperienceTypes();
    void fetchExperiences();
    void fetchZMMDeviceTypes();
    void fetchSupportedHeroProducts();
    void fetchAllHeroProducts();
    // Every list, the service's countries among them; the stores follow the countries.
    void fetchAll();

private:
    template <typename T> using Published = platform::Published<T>;

    // Fetches a list of type names and publishes it with a leading "" into the given list.
    void fetchTypeNames(const Endpoint& endpoint, Published<std::vector<std::string>> SystemDataService::*list);

    static void handleHierarchy(
        SystemDataService& service, const Country& country, std::optional<ServerProducts> answer);
    static void handleProjects(SystemDataService& service, std::optional<std::vector<ServerQuelmProject>> answer);
    static void handleHeroProducts(SystemDataService& service,
        std::optional<std::vector<ServerSupportedHeroProduct>> answer, const char* failure,
        Published<std::vector<Product>> SystemDataService::*property);

    std::shared_ptr<SystemDataService> service_;
};

} // namespace vitrane::core
