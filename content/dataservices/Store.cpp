#include "content/dataservices/Store.h"

#include <charconv>
#include <mutex>

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"
#include "foundation/extensions/Collation.h"

namespace vitrane::core {

namespace {

std::mutex& defaultStoreMutex()
{
    static std::mutex mutex;
    return mutex;
}

Store& defaultStoreCell()
{
    static Store store = Store::empty();
    return store;
}

std::string quoted(const std::string& text)
{
    return '"' + text + '"';
}

std::string number(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string quotedList(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + quoted(texts[i]);
    return out + "]";
}

} // namespace

std::size_t City::hash() const
{
    return std::hash<std::string>{}(cityName);
}

const foundation::coding::RecordCoding<City>& City::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<City> table(required("cityName", &City::cityName));
    return table;
}

std::size_t Region::hash() const
{
    std::size_t seed = 0;
    hashCombine(seed, regionName);
    hashCombine(seed, regionCode);
    return seed;
}

const foundation::coding::RecordCoding<Region>& Region::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Region> table(
        required("regionName", &Region::regionName), required("regionCode", &Region::regionCode));
    return table;
}

const Store& Store::empty()
{
    static const Store store{{}, {}, 0, 0, {}, City{}, Country::unitedStates(), Region{}, 0, false, "en_US", {"en_US"}};
    return store;
}

Store Store::defaultStore()
{
    const std::lock_guard lock(defaultStoreMutex());
    return defaultStoreCell();
}

void Store::setDefaultStore(Store store)
{
    const std::lock_guard lock(defaultStoreMutex());
    defaultStoreCell() = std::move(store);
}

std::string Store::displayName() const
{
    return storeNumber + " " + storeName;
}

std::string Store::description() const
{
    std::string countryText = "Country(countryName: " + quoted(country.countryName)
        + ", countryCode2L: " + quoted(country.countryCode2L) + ", countryCode3L: " + quoted(country.countryCode3L)
        + ", locales: " + (country.locales ? quotedList(*country.locales) : "nil")
        + ", defaultLocale: " + (country.defaultLocale ? quoted(*country.defaultLocale) : "nil") + ")";
    return "Store(storeName: " + quoted(storeName) + ", storeNumber: " + quoted(storeNumber)
        + ", latitude: " + number(latitude) + ", longitude: " + number(longitude) + ", timezone: " + quoted(timezone)
        + ", city: City(cityName: " + quoted(city.cityName) + "), country: " + countryText
        + ", region: Region(regionName: " + quoted(region.regionName) + ", regionCode: " + quoted(region.regionCode)
        + "), distance: " + number(distance) + ", storeHourExist: " + (storeHourExist ? "true" : "false")
        + ", defaultLocale: " + quoted(defaultLocale) + ", supportedLocales: " + quotedList(supportedLocales) + ")";
}

bool operator<(const Store& a, const Store& b)
{
    return foundation::localizedNumericLess(a.displayName(), b.displayName());
}

std::size_t Store::hash() const
{
    return std::hash<std::string>{}(storeNumber);
}

const foundation::coding::RecordCoding<Store>& Store::coding()
{
    using namespace foundation::coding;
    using S = Store;
    static const RecordCoding<S> table(required("storeName", &S::storeName), required("storeNumber", &S::storeNumber),
        required("latitude", &S::latitude), required("longitude", &S::longitude), required("timezone", &S::timezone),
        required("city", &S::city), required("country", &S::country), required("region", &S::region),
        required("distance", &S::distance), required("storeHourExist", &S::storeHourExist),
        required("defaultLocale", &S::defaultLocale), required("supportedLocales", &S::supportedLocales));
    return table;
}

} // namespace vitrane::core
