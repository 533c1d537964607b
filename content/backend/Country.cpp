#include "content/backend/Country.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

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

// A country that every thread reads as a copy and any thread may replace.
class SharedCountry {
public:
    explicit SharedCountry(Country country)
        : country_(std::move(country))
    {
    }
    Country get() const
    {
        const std::lock_guard lock(mutex_);
        return country_;
    }
    void set(Country country)
    {
        {
            const std::lock_guard lock(mutex_);
            std::swap(country_, country);
        }
        // The earlier value is freed here, outside the lock.
    }

private:
    mutable std::mutex mutex_;
    Country country_;
};

SharedCountry& sharedEmpty()
{
    static SharedCountry shared(Country{{}, {}, {}, std::vector<std::string>{}, std::string{}});
    return shared;
}

SharedCountry& sharedUnitedStates()
{
    static SharedCountry shared(
        Country{"United States", "US", "USA", std::vector<std::string>{"en_US"}, std::string("en_US")});
    return shared;
}

} // namespace

Country Country::empty()
{
    return sharedEmpty().get();
}

void Country::setEmpty(Country country)
{
    sharedEmpty().set(std::move(country));
}

Country Country::unitedStates()
{
    return sharedUnitedStates().get();
}

void Country::setUnitedStates(Country country)
{
    sharedUnitedStates().set(std::move(country));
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
