#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/backend/Country.h"
#include "content/dataservices/Experience.h"
#include "content/dataservices/ProductFamily.h"
#include "content/dataservices/ServerCountry.h"
#include "content/dataservices/Store.h"
#include "content/model/DeviceType.h"
#include "content/model/Product.h"
#include "content/model/QuelmProject.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

class Endpoint;
class NetworkRequestManager;

// The application's holder of the back end's reference data: countries, stores per country,
// projects, product families, package and experience types, experiences, ZMM device types and
// hero products. The program fetches the countries and stores; the other lists are fetched by the
// builder's pickers (content/builder/BuilderDataLists.h) and read here. Each fetch sends one
// request and publishes what arrives; nothing is returned to the caller. Answers are handled on the request manager's
// response queue; the published properties change on the main queue only (read them there), while the lookups and the
// default store may be read from any thread: they copy out of state kept behind a lock.
class SystemDataService : public platform::ObservableObject, public std::enable_shared_from_this<SystemDataService> {
public:
    using CountryMap = std::unordered_map<Country, std::vector<Store>>;
    using FamilyMap = std::unordered_map<Country, std::vector<ProductFamily>>;
    template <typename T> using Published = platform::Published<T>;

    // Unconfigured, every list empty. Made with std::make_shared (answers hold it weakly).
    SystemDataService();
    ~SystemDataService() override;
    static const std::shared_ptr<SystemDataService>& shared();

    // Every fetch goes through this manager from now on; the hierarchy fetch stops logging.
    void configure(std::shared_ptr<NetworkRequestManager> networkManager);
    std::shared_ptr<NetworkRequestManager> networkManager() const;

    // Published on the main queue.
    const Published<std::vector<std::string>>& countryDisplayNames() const { return countryDisplayNames_; }
    const Published<std::vector<Country>>& countries() const { return countries_; }
    const Published<std::vector<std::shared_ptr<QuelmProject>>>& quelmProjects() const { return quelmProjects_; }
    const Published<FamilyMap>& productFamilies() const { return productFamilies_; }
    const Published<std::vector<std::string>>& productFamilyNamesForUS() const { return productFamilyNamesForUS_; }
    const Published<std::vector<DeviceType>>& productFamilyDeviceTypesForUS() const
    {
        return productFamilyDeviceTypesForUS_;
    }
    const Published<CountryMap>& stores() const { return stores_; }
    const Published<std::vector<std::string>>& packageTypes() const { return packageTypes_; }
    const Published<std::vector<std::string>>& experienceTypes() const { return experienceTypes_; }
    const Published<std::vector<Experience>>& experiences() const { return experiences_; }
    const Published<std::vector<std::string>>& availableZMMDeviceTypes() const { return availableZMMDeviceTypes_; }
    const Published<std::vector<Product>>& supportedHeroProducts() const { return supportedHeroProducts_; }
    const Published<std::vector<Product>>& allHeroProducts() const { return allHeroProducts_; }

    // A lookup over the countries of the last country answer, from any thread; texts compared
    // exactly: the two-letter code, or else the three-letter code, tried on each country in turn.
    std::optional<Country> countryForCode(const std::string& code) const;
    // The first project of the last project answer with the identifier (the published object).
    std::shared_ptr<QuelmProject> quelmProjectWithID(std::int64_t id) const;

    // The countries, then (when they arrive) the stores.
    void fetchCountries();
    void fetchStores();

    // The manager, or none after the unconfigured event.
    std::shared_ptr<NetworkRequestManager> configuredManager() const;
    // Sends the request and runs the step with what decoded, on the response queue, while the
    // service lives. The service's own decoder, or the manager's. Defined in
    // content/dataservices/SystemDataRequests.h, for the fetches of the builder's lists too.
    template <typename T>
    void send(NetworkRequestManager& manager, const Endpoint& endpoint, bool ownDecoder, bool reportErrors,
        std::function<void(SystemDataService&, std::optional<T>)> step);
    // Runs the change on the main queue while the service lives.
    void publish(std::function<void(SystemDataService&)> change);
    // Reports a failure as an error event.
    static void sendError(const std::string& message);
    // Logs under the operation's own name, as the service's lines have always been filed.
    static void logInfo(std::string_view operation, const std::string& message, std::source_location where);

private:
    // The builder's lists (content/builder/BuilderDataLists.h) fetch into the lists below and
    // read the lookups' state.
    friend class BuilderDataLists;

    void handleCountries(std::optional<std::vector<ServerCountry>> answer);
    void handleStores(std::optional<std::vector<Store>> answer);

    mutable std::mutex mutex_;
    std::shared_ptr<NetworkRequestManager> networkManager_;
    std::vector<Country> lookupCountries_;
    std::vector<std::shared_ptr<QuelmProject>> lookupProjects_;
    std::atomic<bool> showSystemDataServiceLogs_{true};

    Published<std::vector<std::string>> countryDisplayNames_{this};
    Published<std::vector<Country>> countries_{this};
    Published<std::vector<std::shared_ptr<QuelmProject>>> quelmProjects_{this};
    Published<FamilyMap> productFamilies_{this};
    Published<std::vector<std::string>> productFamilyNamesForUS_{this};
    Published<std::vector<DeviceType>> productFamilyDeviceTypesForUS_{this};
    Published<CountryMap> stores_{this};
    Published<std::vector<std::string>> packageTypes_{this};
    Published<std::vector<std::string>> experienceTypes_{this};
    Published<std::vector<Experience>> experiences_{this};
    Published<std::vector<std::string>> availableZMMDeviceTypes_{this};
    Published<std::vector<Product>> supportedHeroProducts_{this};
    Published<std::vector<Product>> allHeroProducts_{this};
};

} // namespace vitrane::core
