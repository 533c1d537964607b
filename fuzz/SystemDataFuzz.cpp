// The system data service's server answers: the first byte picks the answer (countries, stores,
// projects, product hierarchy, hero products, device types), the rest is its JSON text. Whatever
// decodes encodes, decodes again to the same values (every field) and encodes again to the same
// text.
#include <string>
#include <vector>

#include "content/builder/PickerListRecords.h"
#include "content/builder/ServerQuelmProject.h"
#include "content/dataservices/ServerCountry.h"
#include "content/dataservices/ServerProducts.h"
#include "content/dataservices/Store.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Stores are equal by number alone: compare what they write instead.
bool sameStores(const std::vector<vitrane::core::Store>& a, const std::vector<vitrane::core::Store>& b)
{
    const auto first = foundation::coding::encode(a);
    const auto second = foundation::coding::encode(b);
    return first.isSuccess() && second.isSuccess() && first.value() == second.value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    fuzz::Input input(data, size);
    const auto kind = input.byte() % 6;
    const auto text = input.rest();
    constexpr auto dates = foundation::coding::DateStrategy::iso8601;
    switch (kind) {
    case 0:
        fuzz::checkRoundTrip<std::vector<ServerCountry>>(text);
        break;
    case 1:
        if (const auto stores = fuzz::checkRoundTrip<std::vector<Store>>(text, dates, sameStores)) {
            for (const auto& store : *stores)
                fuzz::check(store.displayName().size() == store.storeNumber.size() + 1 + store.storeName.size(),
                    "a display name is the number, a blank and the name");
        }
        break;
    case 2:
        fuzz::checkRoundTrip<std::vector<ServerQuelmProject>>(text);
        break;
    case 3:
        if (const auto hierarchy = fuzz::checkRoundTrip<ServerProducts>(text)) {
            for (const auto& type : hierarchy->products)
                fuzz::check(std::hash<ServerProducts::ProductType>{}(type)
                        == std::hash<ServerProducts::ProductType>{}(ServerProducts::ProductType(type)),
                    "equal nodes hash equally");
        }
        break;
    case 4:
        fuzz::checkRoundTrip<std::vector<ServerSupportedHeroProduct>>(text);
        break;
    default:
        fuzz::checkRoundTrip<ServerZMMDeviceTypes>(text);
        break;
    }
    return 0;
}
