#include "content/package/OnDevicePreviewSettings.h"

#include "foundation/coding/Coding.h"

#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"

namespace vitrane::core {

namespace {

std::vector<std::string> partNumbers(const std::vector<Product>& products)
{
    std::vector<std::string> numbers;
    numbers.reserve(products.size());
    for (const auto& product : products)
        numbers.push_back(product.manufacturerPartNumber);
    return numbers;
}

std::string storeDisplayText(const Store& store)
{
    return store.storeNumber + " " + store.storeName;
}

} // namespace

OnDevicePreviewSettings::OnDevicePreviewSettings(
    const Package& package, const RuntimePreviewSettings* runtimePreviewSettings)
    : packageID(package.effectiveIdentifier())
    , packageName(package.settings()->packageName())
    , previewArchiveID(package.previewArchiveId)
{
    const auto& heroProducts = package.heroProducts();
    const Product& hero = heroProducts.empty() ? Product::empty() : heroProducts.front();
    if (!runtimePreviewSettings) {
        const auto& store = package.store();
        countryCode2L = store.country.countryCode2L;
        storeDisplayName = storeDisplayText(store);
        storeNumber = store.storeNumber;
        isLindrel = package.isLindrel();
        heroProductMPN = hero.manufacturerPartNumber;
        heroProductName = hero.name;
        accessories = partNumbers(package.accessories());
        return;
    }
    const auto& selected = *runtimePreviewSettings;
    countryCode2L = selected.country.countryCode2L;
    storeDisplayName = storeDisplayText(selected.store);
    storeNumber = selected.store.storeNumber;
    isLindrel = selected.isLindrel;
    heroProductMPN = selected.heroProducts.empty() ? hero.manufacturerPartNumber
                                                   : selected.heroProducts.front().manufacturerPartNumber;
    heroProductName = selected.heroProducts.empty() ? Product::empty().name : selected.heroProducts.front().name;
    accessories = partNumbers(selected.accessories);
}

const foundation::coding::RecordCoding<OnDevicePreviewSettings>& OnDevicePreviewSettings::coding()
{
    using namespace foundation::coding;
    using S = OnDevicePreviewSettings;
    static const RecordCoding<S> table(required("packageID", &S::packageID),
        required("countryCode2L", &S::countryCode2L), optional("storeDisplayName", &S::storeDisplayName),
        required("storeNumber", &S::storeNumber), required("isLindrel", &S::isLindrel),
        required("heroProductMPN", &S::heroProductMPN), optional("heroProductName", &S::heroProductName),
        required("accessories", &S::accessories), optional("packageName", &S::packageName),
        optional("previewArchiveID", &S::previewArchiveID));
    return table;
}

} // namespace vitrane::core
