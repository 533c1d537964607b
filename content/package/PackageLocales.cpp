// The package's locales, its store per country and the runtime selections kept per package.

#include <algorithm>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "content/dataservices/SystemDataService.h"
#include "content/files/JSONCoding.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/Package.h"
#include "content/package/PackageFolderFormat.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/extensions/Collation.h"
#include "foundation/logging/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

using foundation::logging::Log;

namespace {

bool sameCodes(const Country& a, const Country& b)
{
    return a.countryCode2L == b.countryCode2L && a.countryCode3L == b.countryCode3L;
}

bool containsCountry(const std::vector<Country>& countries, const Country& country)
{
    return std::any_of(countries.begin(), countries.end(), [&](const Country& c) { return sameCodes(c, country); });
}

std::vector<Store> storesOf(const Country& country)
{
    const auto& stores = *SystemDataService::shared()->stores();
    const auto found = stores.find(country);
    return found == stores.end() ? std::vector<Store>{} : found->second;
}

} // namespace

std::optional<PackageError> Package::switchToLocale(const std::string& locale)
{
    const auto& supported = store().supportedLocales;
    if (std::find(supported.begin(), supported.end(), locale) == supported.end()) {
        auto error = PackageError::localeNotAvailable(locale, store().country.countryName);
        Log::error(error.errorDescription());
        return error;
    }
    setCurrentLocale(locale);
    const auto content = contentData(currentLocale());
    // insert keeps the texts already held.
    for (auto& [key, value] : stringsFromContent(content->contentDataDictionaries))
        strings.insert({key, std::move(value)});
    platform::NotificationCenter::defaultCenter().post(
        std::string(localeChangedNotification), platform::AnyObject::value(currentLocale()));
    return std::nullopt;
}

std::optional<PackageError> Package::switchToNextLocale()
{
    const auto& supported = store().supportedLocales;
    const auto current = std::find(supported.begin(), supported.end(), currentLocale());
    if (current == supported.end())
        return std::nullopt;
    const auto next = std::next(current) == supported.end() ? supported.begin() : std::next(current);
    return switchToLocale(std::string(*next));
}

void Package::selectLocale(const std::string& locale)
{
    const auto failure = locale.empty() ? switchToNextLocale() : switchToLocale(locale);
    if (!failure)
        return;
    if (const auto handler = packageErrorHandler())
        handler->presentError(failure->title(), failure->errorDescription());
}

void Package::checkStoreCountry()
{
    const auto& countries = settings()->countries();
    if (containsCountry(countries, store().country))
        return;
    setCountry(countries.empty() ? Country::empty() : countries.front());
}

void Package::setCountry(const Country& country)
{
    if (sameCodes(store().country, country) && store().storeNumber != Store::defaultStore().storeNumber)
        return;
    auto stores = storesOf(country);
    if (stores.empty()) {
        setStore(Store::defaultStore());
        return;
    }
    const auto first = std::min_element(stores.begin(), stores.end(), [](const Store& a, const Store& b) {
        return foundation::localizedNumericLess(a.displayName(), b.displayName());
    });
    setStore(*first);
}

void Package::readLocalSettings()
{
    const auto monitor = PerformanceMonitor::shared();
    const auto checkpoint = monitor->start("Package:readLocalSettings");
    auto saved = RuntimePreviewSettingsTable::entryLoadingSaved(manifest.identifier);
    if (saved) {
        saved->packageID = manifest.identifier;
        saved->previewPackageID = previewPackageID().value_or(manifest.identifier);
        applyRuntimePreviewSettings(std::move(*saved));
    } else {
        applyRuntimePreviewSettings(RuntimePreviewSettings(*this));
    }
    monitor->end(checkpoint);
}

void Package::applyRuntimePreviewSettings(RuntimePreviewSettings selections)
{
    const auto& countries = settings()->countries();
    if (!countries.empty() && !containsCountry(countries, selections.store.country)) {
        const auto stores = storesOf(countries.front());
        selections.store = stores.empty() ? Store::defaultStore() : stores.front();
    }
    setHeroProducts(std::move(selections.heroProducts));
    setAccessories(std::move(selections.accessories));
    if (store().storeNumber != selections.store.storeNumber)
        setStore(std::move(selections.store));
    setZmmDeviceType(std::move(selections.zmmDeviceType));
    setPreviewPackageID(selections.previewPackageID);
}

std::optional<LocalPersistentPackageData> Package::localData(std::string_view internalProperties)
{
    boost::system::error_code error;
    const auto json = boost::json::parse(internalProperties, error);
    if (error) {
        ui::SystemEventManager::shared()->send(
            ui::SystemEventType::error, "Could not read settings from internalProperties string: " + error.message());
        return std::nullopt;
    }
    const auto* object = json.if_object();
    if (!object)
        return std::nullopt;
    const auto* entry = object->if_contains(packageDataKey);
    if (!entry || !entry->is_string())
        return std::nullopt;
    const auto& text = entry->get_string();
    auto data = decodeJSON<LocalPersistentPackageData>(std::string_view(text.data(), text.size()));
    if (data.isFailure())
        return std::nullopt;
    return std::move(data.value());
}

} // namespace vitrane::core
