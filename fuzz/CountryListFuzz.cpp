// A list of countries: whatever decodes encodes, decodes again to the same countries (every field)
// and encodes again to the same text; the list sorts by name and every country has a flag or none.
#include <algorithm>
#include <vector>

#include "content/backend/Country.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vitrane::core::Country;
    const auto sameFields = [](const std::vector<Country>& a, const std::vector<Country>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Country& x, const Country& y) {
            return x == y && x.countryName == y.countryName && x.locales == y.locales
                && x.defaultLocale == y.defaultLocale;
        });
    };
    auto countries = fuzz::checkRoundTrip<std::vector<Country>>(
        fuzz::text(data, size), foundation::coding::DateStrategy::iso8601, sameFields);
    if (!countries)
        return 0;
    std::sort(countries->begin(), countries->end());
    fuzz::check(std::is_sorted(countries->begin(), countries->end()), "countries sort by name");
    for (const auto& country : *countries) {
        const auto flag = country.flagEmoji();
        fuzz::check(flag.empty() || flag.size() == 8, "a flag is two regional indicators");
    }
    return 0;
}
