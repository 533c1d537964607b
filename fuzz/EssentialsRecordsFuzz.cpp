// The essentials records' outside input, the first byte picking which: 0, a product set from the
// planogram tablet (its products write and read back equal); 1, store hours from the server or
// the saved file (what decodes writes and reads back equal, and the store-hours update answer
// with that body decodes the same or fails); 2, a store's geo locale.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/essentials/GeoLocale.h"
#include "app/essentials/ProductSet.h"
#include "app/server/StoreEndpoints.h"
#include "app/store/StoreHoursFile.h"
#include "content/dataservices/StoreHours.h"
#include "foundation/coding/Coding.h"

namespace {

using vitrane::app::essentials::Product;

void productReadsBack(Product product)
{
    // The family names have no key: they never travel.
    product.family.reset();
    product.subFamily.reset();
    const auto written = foundation::coding::encode(product);
    if (written.isFailure())
        std::abort();
    const auto again = foundation::coding::decode<Product>(written.value());
    if (again.isFailure() || !(again.value() == product))
        std::abort();
}

void productSet(std::string_view text)
{
    const auto set = foundation::coding::decode<vitrane::app::essentials::ProductSet>(text);
    if (set.isFailure())
        return;
    for (const auto& product : set.value().otherProducts) {
        if (product.family || product.subFamily)
            std::abort();
        productReadsBack(product);
    }
    productReadsBack(set.value().heroProduct);
    for (const auto& app : set.value().lindrelApps) {
        const auto written = foundation::coding::encode(app);
        if (written.isFailure())
            std::abort();
        const auto again = foundation::coding::decode<vitrane::app::essentials::LindrelApp>(written.value());
        if (again.isFailure() || !(again.value() == app))
            std::abort();
    }
}

void storeHours(std::string_view text)
{
    using Hours = vitrane::core::Store::StoreHours;
    const auto hours = foundation::coding::decode<Hours>(text);
    // The update answer reads the body the same way, and completes exactly once.
    int completions = 0;
    vitrane::app::handleStoreHoursUpdate(foundation::network::RequestResult::success(foundation::network::Response(
                                             200, std::vector<std::uint8_t>(text.begin(), text.end()))),
        [&](const vitrane::app::StoreHoursUpdateResult& answer) {
            ++completions;
            if (answer.isSuccess() != hours.isSuccess() || (answer.isSuccess() && !(answer.value() == hours.value())))
                std::abort();
        });
    if (completions != 1)
        std::abort();
    if (hours.isFailure())
        return;
    const auto written = foundation::coding::encode(hours.value());
    if (written.isFailure())
        std::abort();
    const auto again = foundation::coding::decode<Hours>(written.value());
    if (again.isFailure() || !(again.value() == hours.value()))
        std::abort();
    const auto file = vitrane::app::StoreHoursFile::text(hours.value());
    if (file.isFailure())
        std::abort();
    const auto read = vitrane::app::StoreHoursFile::fromText(file.value());
    if (read.isFailure() || !(read.value() == hours.value()))
        std::abort();
}

void geoLocale(std::string_view text)
{
    (void)foundation::coding::decode<vitrane::app::essentials::GeoLocale>(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        productSet(rest);
        break;
    case 1:
        storeHours(rest);
        break;
    default:
        geoLocale(rest);
        break;
    }
    return 0;
}
