#include "content/backend/Country.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"
#include "foundation/extensions/Collation.h"

namespace vitrane::core {

namespace {

constexpr std::array<std::string_view, 25> flaggedCodes = {"AU", "AT", "BE", "BR", "CA", "CN", "FR", "DE", "HK", "IT",
    "CH", "JP", "MO", "MX", "SG", "KR", "ES", "SE", "TW", "TH", "TR", "AE", "US", "GB", "NL"};

// A letter's regional indicator symbol (U+1F1E6 onwards) in UTF-8.
void appendRegionalIndicator(std::string& out, char letter)
{
    const char32_t point = U'\U0001F1E6' + static_cast<char32_t>(letter - 'A');
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
}

} // namespace

const Country& Country::empty()
{
    static const Country country{{}, {}, {}, std::vector<std::string>{}, std::string{}};
    return country;
}

const Country& Country::unitedStates()
{
    static const Country country{"United States", "US", "USA", std::vector<std::string>{"en_US"}, "en_US"};
    return country;
}

std::string Country::flagEmoji() const
{
    std::string_view code = countryCode2L;
    if (code == "BQ")
        code = "NL";
    else if (std::find(flaggedCodes.begin(), flaggedCodes.end(), code) == flaggedCodes.end())
        return {};
    std::string flag;
    appendRegionalIndicator(flag, code[0]);
    appendRegionalIndicator(flag, code[1]);
    return flag;
}

bool operator<(const Country& a, const Country& b)
{
    return foundation::localizedNumericLess(a.countryName, b.countryName);
}

std::size_t Country::hash() const
{
    return hashOf(countryCode2L, countryCode3L);
}

const foundation::coding::RecordCoding<Country>& Country::coding()
{
    using namespace foundation::coding;
    using C = Country;
    static const RecordCoding<C> table(required("countryName", &C::countryName),
        required("countryCode2L", &C::countryCode2L), required("countryCode3L", &C::countryCode3L),
        optional("locales", &C::locales), optional("defaultLocale", &C::defaultLocale));
    return table;
}

} // namespace vitrane::core
