#include "content/backend/OffersDictionary.h"

#include <algorithm>
#include <charconv>

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::vector<PaymentType> Offer::paymentTypes() const
{
    std::vector<PaymentType> types;
    if (!payMonthlyPlans.empty())
        types.push_back(PaymentType::payMonthly);
    if (!payInFullPlans.empty())
        types.push_back(PaymentType::payInFull);
    return types;
}

std::vector<PaymentType> OffersDictionary::paymentTypes() const
{
    std::vector<PaymentType> types;
    for (const auto& offer : offersWithTradeIn) {
        for (const auto type : offer.paymentTypes()) {
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
        }
    }
    return types;
}

std::size_t OfferGroup::hash() const
{
    return hashOf(name, order);
}

std::size_t TradeInDevice::hash() const
{
    return hashOf(tradeInId, maxValue, displayMaxValue, capacity, order);
}

namespace {

// An optional sign and one or more digits, nothing else, within the 64-bit range.
std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    const bool negative = text.starts_with('-');
    const auto digits = negative || text.starts_with('+') ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars takes a leading "-" but no "+".
    const auto number = negative ? text : digits;
    std::int64_t value = 0;
    const auto end = number.data() + number.size();
    const auto parsed = std::from_chars(number.data(), end, value);
    if (parsed.ec != std::errc{} || parsed.ptr != end)
        return std::nullopt;
    return value;
}

std::string removingAll(std::string text, std::string_view part)
{
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

} // namespace

std::int64_t capacityInGigabytes(std::string_view capacity)
{
    std::string lower(capacity);
    // The units are ASCII; other letters cannot make a valid figure either way.
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower.find("gb") != std::string::npos)
        return decimalInteger(removingAll(std::move(lower), "gb")).value_or(0);
    if (lower.find("tb") != std::string::npos) {
        const auto terabytes = decimalInteger(removingAll(std::move(lower), "tb")).value_or(0);
        // A figure whose gigabytes leave the 64-bit range holds no real capacity.
        std::int64_t gigabytes = 0;
        if (__builtin_mul_overflow(terabytes, std::int64_t{1000}, &gigabytes))
            return 0;
        return gigabytes;
    }
    return 0;
}

const foundation::coding::RecordCoding<OfferPlan>& OfferPlan::coding()
{
    using namespace foundation::coding;
    using P = OfferPlan;
    static const RecordCoding<P> table(required("offerId", &P::offerId), required("displayPrice", &P::displayPrice),
        required("price", &P::price), optional("displayFullPrice", &P::displayFullPrice),
        optional("fullPrice", &P::fullPrice), optional("cashDiscountedDisplayPrice", &P::cashDiscountedDisplayPrice),
        optional("cashDiscountedPrice", &P::cashDiscountedPrice),
        optional("cashDiscountPercentage", &P::cashDiscountPercentage), optional("installments", &P::installments),
        required("order", &P::order), required("groupOrder", &P::groupOrder), required("groupName", &P::groupName));
    return table;
}

const foundation::coding::RecordCoding<Offer>& Offer::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Offer> table(optional("tradeInId", &Offer::tradeInId),
        optional("capacity", &Offer::capacity), required("payMonthly", &Offer::payMonthlyPlans),
        required("payInFull", &Offer::payInFullPlans));
    return table;
}

const foundation::coding::RecordCoding<OffersDictionary>& OffersDictionary::coding()
{
    using namespace foundation::coding;
    using D = OffersDictionary;
    static const RecordCoding<D> table(lenient("name", &D::name),
        lenient("customParameterCode", &D::customParameterCode),
        lenient("selfCheckoutEnabled", &D::selfCheckoutEnabled),
        lenient("valueAddedTaxIncluded", &D::valueAddedTaxIncluded), lenient("withTradeIn", &D::offersWithTradeIn),
        required("withNoTradeIn", &D::offerWithNoTradeIn));
    return table;
}

const foundation::coding::RecordCoding<TradeInDevice>& TradeInDevice::coding()
{
    using namespace foundation::coding;
    using T = TradeInDevice;
    static const RecordCoding<T> table(required("tradeInId", &T::tradeInId), required("maxValue", &T::maxValue),
        required("displayMaxValue", &T::displayMaxValue), optional("capacity", &T::capacity),
        optional("order", &T::order));
    return table;
}

const foundation::coding::RecordCoding<OfferLookup>& OfferLookup::coding()
{
    using namespace foundation::coding;
    using L = OfferLookup;
    static const RecordCoding<L> table(required("customClassCode", &L::customClassCode),
        required("customSubClassCode", &L::customSubClassCode),
        required("customParameterCode", &L::customParameterCode), required("capacity", &L::capacity));
    return table;
}

const foundation::coding::RecordCoding<TradeInLookup>& TradeInLookup::coding()
{
    using namespace foundation::coding;
    using L = TradeInLookup;
    static const RecordCoding<L> table(required("customClassCode", &L::customClassCode),
        required("customSubClassCode", &L::customSubClassCode), required("defaultTradeInId", &L::defaultTradeInId));
    return table;
}

} // namespace vitrane::core
