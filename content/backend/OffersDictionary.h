#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// How a plan is paid. No JSON form of its own.
enum class PaymentType { payInFull, payMonthly };
constexpr auto rawValues(PaymentType)
{
    return foundation::rawValueTable<PaymentType>(
        {{PaymentType::payInFull, "payInFull"}, {PaymentType::payMonthly, "payMonthly"}});
}

// One payment plan. Plans order by price alone: plans of equal price are neither less nor greater.
struct OfferPlan {
    std::string offerId;
    std::string displayPrice;
    double price = 0;
    std::optional<std::string> displayFullPrice;
    std::optional<double> fullPrice;
    std::optional<std::string> cashDiscountedDisplayPrice;
    std::optional<double> cashDiscountedPrice;
    std::optional<std::string> cashDiscountPercentage;
    std::optional<std::int64_t> installments;
    std::int64_t order = 0;
    std::int64_t groupOrder = 0;
    std::string groupName;

    bool operator==(const OfferPlan&) const = default;
    friend bool operator<(const OfferPlan& a, const OfferPlan& b) { return a.price < b.price; }

    static const foundation::coding::RecordCoding<OfferPlan>& coding();
};

// The plans for one trade-in choice and capacity ("payMonthly", "payInFull").
struct Offer {
    std::optional<std::string> tradeInId;
    std::optional<std::string> capacity;
    std::vector<OfferPlan> payMonthlyPlans;
    std::vector<OfferPlan> payInFullPlans;

    // Monthly first, each when it has plans.
    std::vector<PaymentType> paymentTypes() const;

    // Compared whole, so that lists of them compare (a written list reads back equal).
    bool operator==(const Offer&) const = default;

    static const foundation::coding::RecordCoding<Offer>& coding();
};

// The offers of one offer set, named by a custom parameter code. Read leniently: every key but
// "withNoTradeIn" falls back to its default, a trade-in list with one bad offer to empty.
struct OffersDictionary {
    std::string name;
    std::string customParameterCode;
    bool selfCheckoutEnabled = false;
    bool valueAddedTaxIncluded = false;
    std::vector<Offer> offersWithTradeIn;
    Offer offerWithNoTradeIn;

    // The distinct payment types of the trade-in offers, in no fixed order.
    std::vector<PaymentType> paymentTypes() const;

    // Compared whole, so that lists of them compare (a written list reads back equal).
    bool operator==(const OffersDictionary&) const = default;

    static const foundation::coding::RecordCoding<OffersDictionary>& coding();
};

// A name and position of a group of plans. Ordered by position alone.
struct OfferGroup {
    std::string name;
    std::int64_t order = 0;

    bool operator==(const OfferGroup&) const = default;
    friend bool operator<(const OfferGroup& a, const OfferGroup& b) { return a.order < b.order; }
    std::size_t hash() const;
};

// A device a customer may trade in. Ordered by `order`, an absent one counting as 0.
struct TradeInDevice {
    std::string tradeInId;
    double maxValue = 0;
    std::string displayMaxValue;
    std::optional<std::string> capacity;
    std::optional<std::int64_t> order;

    bool operator==(const TradeInDevice&) const = default;
    friend bool operator<(const TradeInDevice& a, const TradeInDevice& b)
    {
        return a.order.value_or(0) < b.order.value_or(0);
    }
    std::size_t hash() const;

    static const foundation::coding::RecordCoding<TradeInDevice>& coding();
};

// Links a device classification and capacity to the offer set that applies.
struct OfferLookup {
    std::string customClassCode;
    std::string customSubClassCode;
    std::string customParameterCode;
    std::string capacity;

    // Compared whole, so that lists of them compare (a written list reads back equal).
    bool operator==(const OfferLookup&) const = default;

    static const foundation::coding::RecordCoding<OfferLookup>& coding();
};

// Links a device classification to its default trade-in device.
struct TradeInLookup {
    std::string customClassCode;
    std::string customSubClassCode;
    std::string defaultTradeInId;

    // Compared whole, so that lists of them compare (a written list reads back equal).
    bool operator==(const TradeInLookup&) const = default;

    static const foundation::coding::RecordCoding<TradeInLookup>& coding();
};

// A capacity text as whole gigabytes: "128GB" 128, "1TB" 1000 (decimal terabytes); 0 for a text
// without a unit, with anything but an optional sign and digits beside it ("64 GB", "1.5TB"), or
// whose gigabytes leave the 64-bit range.
std::int64_t capacityInGigabytes(std::string_view capacity);

} // namespace vitrane::core

template <> struct std::hash<vitrane::core::OfferGroup> {
    std::size_t operator()(const vitrane::core::OfferGroup& group) const { return group.hash(); }
};
template <> struct std::hash<vitrane::core::TradeInDevice> {
    std::size_t operator()(const vitrane::core::TradeInDevice& device) const { return device.hash(); }
};
template <> struct std::hash<vitrane::core::PaymentType> {
    std::size_t operator()(vitrane::core::PaymentType type) const
    {
        return std::hash<std::string_view>{}(foundation::rawValue(type));
    }
};
