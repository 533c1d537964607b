// The computations of the offer manager over the package's offer tables.
#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "content/contentdata/ContentData.h"
#include "content/offers/OfferProviderManager.h"

namespace vitrane::core {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

template <typename Lookup> bool matchesHero(const Lookup& lookup, const std::optional<Product>& hero)
{
    const std::string_view classCode = hero ? std::string_view(hero->customClassCode) : std::string_view();
    const std::string_view subClassCode = hero ? std::string_view(hero->customSubClassCode) : std::string_view();
    return lookup.customClassCode == classCode && lookup.customSubClassCode == subClassCode;
}

const std::vector<OfferPlan>& plansOf(const Offer& offer, PaymentType type)
{
    return type == PaymentType::payMonthly ? offer.payMonthlyPlans : offer.payInFullPlans;
}

// The first of the cheapest plans.
const OfferPlan* cheapest(const std::vector<OfferPlan>& plans)
{
    const auto found = std::min_element(
        plans.begin(), plans.end(), [](const OfferPlan& a, const OfferPlan& b) { return a.price < b.price; });
    return found == plans.end() ? nullptr : &*found;
}

struct BestOffer {
    std::optional<std::string> capacity;
    OfferPlan plan;
};

// The cheapest plan of a payment type among the offers for the default trade-in; the earlier
// offer, and the earlier dictionary, win ties.
std::optional<BestOffer> bestOfferWithDefaultTradeIn(
    const std::vector<OffersDictionary>& dictionaries, const std::string& tradeInIdentifier, PaymentType type)
{
    std::optional<BestOffer> best;
    for (const auto& dictionary : dictionaries) {
        std::optional<BestOffer> winner;
        for (const auto& offer : dictionary.offersWithTradeIn) {
            if (!offer.tradeInId || *offer.tradeInId != tradeInIdentifier)
                continue;
            const auto* plan = cheapest(plansOf(offer, type));
            if (plan && (!winner || plan->price < winner->plan.price))
                winner = BestOffer{offer.capacity, *plan};
        }
        if (winner && (!best || winner->plan.price < best->plan.price))
            best = std::move(winner);
    }
    return best;
}

std::optional<std::string> lowestNoTradeInPrice(const std::vector<OffersDictionary>& dictionaries, PaymentType type)
{
    std::vector<OfferPlan> plans;
    for (const auto& dictionary : dictionaries) {
        const auto& own = plansOf(dictionary.offerWithNoTradeIn, type);
        plans.insert(plans.end(), own.begin(), own.end());
    }
    const auto* plan = cheapest(plans);
    return plan ? std::optional<std::string>(plan->displayPrice) : std::nullopt;
}

// Monthly first, each once.
std::vector<PaymentType> monthlyFirst(const std::vector<PaymentType>& types)
{
    std::vector<PaymentType> ordered;
    for (const auto type : {PaymentType::payMonthly, PaymentType::payInFull}) {
        if (std::find(types.begin(), types.end(), type) != types.end())
            ordered.push_back(type);
    }
    return ordered;
}

std::vector<OfferPlan> sortedByOrder(std::vector<OfferPlan> plans)
{
    std::stable_sort(
        plans.begin(), plans.end(), [](const OfferPlan& a, const OfferPlan& b) { return a.order < b.order; });
    return plans;
}

} // namespace

void OfferProviderManager::updateCurrentDeviceOffers()
{
    const auto content = contentData();
    const auto& hero = currentHeroProduct_;

    offerLookupsForCurrentDevice_.reset();
    if (content->offerLookups) {
        offerLookupsForCurrentDevice_.emplace();
        for (const auto& lookup : *content->offerLookups) {
            if (matchesHero(lookup, hero))
                offerLookupsForCurrentDevice_->push_back(lookup);
        }
    }

    offersForCurrentDevice_.reset();
    if (content->offers) {
        const auto prefix = heroProductClassCode() + ".";
        offersForCurrentDevice_.emplace();
        for (const auto& dictionary : *content->offers) {
            if (std::string_view(dictionary.customParameterCode).starts_with(prefix))
                offersForCurrentDevice_->push_back(dictionary);
        }
    }

    capacityOptions_.set(availableCapacities());

    bool tradeIn = false;
    if (offersForCurrentDevice_) {
        tradeIn = std::any_of(offersForCurrentDevice_->begin(), offersForCurrentDevice_->end(),
            [](const OffersDictionary& dictionary) { return !dictionary.offersWithTradeIn.empty(); });
    }
    tradeInSelectionSupported_.set(tradeIn);

    defaultTradeInIdentifier_.clear();
    if (content->defaultTradeInLookup) {
        for (const auto& lookup : *content->defaultTradeInLookup) {
            if (matchesHero(lookup, hero)) {
                defaultTradeInIdentifier_ = lookup.defaultTradeInId;
                break;
            }
        }
    }

    if (!offersForCurrentDevice_ || offersForCurrentDevice_->empty()) {
        defaultTradeInDeviceCapacity_.reset();
        lowestPayInFullPriceWithNoTradeIn_.reset();
        lowestPayInFullPriceWithTradeIn_.reset();
        lowestMonthlyPriceWithNoTradeIn_.reset();
        lowestMonthlyOfferWithDefaultTradeIn_.reset();
        return;
    }
    const auto& offers = *offersForCurrentDevice_;
    const auto bestInFull = bestOfferWithDefaultTradeIn(offers, defaultTradeInIdentifier_, PaymentType::payInFull);
    defaultTradeInDeviceCapacity_ = bestInFull ? bestInFull->capacity : std::nullopt;
    lowestPayInFullPriceWithNoTradeIn_ = lowestNoTradeInPrice(offers, PaymentType::payInFull);
    lowestPayInFullPriceWithTradeIn_
        = bestInFull ? std::optional<std::string>(bestInFull->plan.displayPrice) : std::nullopt;
    lowestMonthlyPriceWithNoTradeIn_ = lowestNoTradeInPrice(offers, PaymentType::payMonthly);
    const auto bestMonthly = bestOfferWithDefaultTradeIn(offers, defaultTradeInIdentifier_, PaymentType::payMonthly);
    lowestMonthlyOfferWithDefaultTradeIn_ = bestMonthly ? std::optional<OfferPlan>(bestMonthly->plan) : std::nullopt;
}

std::vector<std::string> OfferProviderManager::availableCapacities() const
{
    std::vector<std::string> capacities;
    if (!offerLookupsForCurrentDevice_)
        return capacities;
    for (const auto& lookup : *offerLookupsForCurrentDevice_) {
        if (std::find(capacities.begin(), capacities.end(), lookup.capacity) == capacities.end())
            capacities.push_back(lookup.capacity);
    }
    // Equal sizes keep the order of the content.
    std::stable_sort(capacities.begin(), capacities.end(),
        [](const std::string& a, const std::string& b) { return capacityInGigabytes(a) < capacityInGigabytes(b); });
    return capacities;
}

std::vector<PaymentType> OfferProviderManager::availablePaymentTypes() const
{
    if (!offersForCurrentDevice_ || offersForCurrentDevice_->empty())
        return {};
    const auto& first = offersForCurrentDevice_->front();
    return monthlyFirst(
        selectedTradeInIdentifier_.get() ? first.paymentTypes() : first.offerWithNoTradeIn.paymentTypes());
}

std::optional<std::string> OfferProviderManager::selectedOfferCode() const
{
    return selectedOfferCode(*contentData());
}

std::optional<std::string> OfferProviderManager::selectedOfferCode(const ContentData& content) const
{
    if (!content.offerLookups)
        return std::nullopt;
    for (const auto& lookup : *content.offerLookups) {
        if (matchesHero(lookup, currentHeroProduct_) && equalIgnoringCase(lookup.capacity, selectedCapacity_.get()))
            return lookup.customClassCode + "." + lookup.customSubClassCode + "." + lookup.customParameterCode;
    }
    return std::nullopt;
}

std::vector<OfferPlan> OfferProviderManager::plans(PaymentType type, const ContentData& content) const
{
    if (content.config.flags.showMonthlyAndInFullOfferSeparately && selectedPaymentType_.get() != type)
        return {};
    if (!offersForCurrentDevice_)
        return {};
    const auto code = selectedOfferCode(content);
    if (!code)
        return {};
    const auto dictionary = std::find_if(offersForCurrentDevice_->begin(), offersForCurrentDevice_->end(),
        [&](const OffersDictionary& candidate) { return candidate.customParameterCode == *code; });
    if (dictionary == offersForCurrentDevice_->end())
        return {};
    const auto& tradeIn = selectedTradeInIdentifier_.get();
    if (!tradeIn)
        return plansOf(dictionary->offerWithNoTradeIn, type);
    const auto& tradeInCapacity = selectedTradeInCapacity_.get();
    std::vector<OfferPlan> result;
    for (const auto& offer : dictionary->offersWithTradeIn) {
        if (!offer.tradeInId || *offer.tradeInId != *tradeIn)
            continue;
        if (offer.capacity && !(tradeInCapacity && equalIgnoringCase(*offer.capacity, *tradeInCapacity)))
            continue;
        const auto& own = plansOf(offer, type);
        result.insert(result.end(), own.begin(), own.end());
    }
    return result;
}

std::vector<OfferPlan> OfferProviderManager::payInFullPlans() const
{
    return plans(PaymentType::payInFull, *contentData());
}

std::vector<OfferPlan> OfferProviderManager::payMonthlyPlans() const
{
    return plans(PaymentType::payMonthly, *contentData());
}

void OfferProviderManager::recordPaymentType(PaymentType type, const std::vector<OfferPlan>& plans)
{
    for (const auto& plan : plans)
        offerPaymentTypeCache_[plan.offerId] = type;
}

void OfferProviderManager::updateFilteredOffers()
{
    const auto content = contentData();
    paymentTypeOptions_.set(availablePaymentTypes());

    const auto inFull = plans(PaymentType::payInFull, *content);
    const auto monthly = plans(PaymentType::payMonthly, *content);
    recordPaymentType(PaymentType::payInFull, inFull);
    recordPaymentType(PaymentType::payMonthly, monthly);

    // A plan is shown only where some content key holds its marker.
    std::unordered_map<std::string, bool> marked;
    const auto hasMarker = [&](const std::string& offerId) {
        const auto known = marked.find(offerId);
        if (known != marked.end())
            return known->second;
        const auto marker = "$$" + offerId + "$$";
        const bool found = std::any_of(content->entriesByID.begin(), content->entriesByID.end(),
            [&](const auto& entry) { return entry.first.find(marker) != std::string::npos; });
        marked.emplace(offerId, found);
        return found;
    };
    std::vector<OfferPlan> shown;
    for (const auto* list : {&inFull, &monthly}) {
        for (const auto& plan : *list) {
            if (hasMarker(plan.offerId))
                shown.push_back(plan);
        }
    }
    allFilteredOffers_.set(shown);
    allFilteredOffersSorted_ = sortedByOrder(shown);

    // Groups in order; equal orders keep the order they first appear in.
    std::vector<OfferGroup> groups;
    for (const auto& plan : shown) {
        const OfferGroup group{plan.groupName, plan.groupOrder};
        if (std::find(groups.begin(), groups.end(), group) == groups.end())
            groups.push_back(group);
    }
    std::stable_sort(groups.begin(), groups.end());
    std::vector<std::string> names;
    names.reserve(groups.size());
    for (const auto& group : groups)
        names.push_back(group.name);
    sortedGroupNames_.set(std::move(names));

    groupedFilteredOffers_.set({});
    std::vector<std::string> groupOrder;
    std::map<std::string, std::vector<OfferPlan>> grouped;
    for (const auto& plan : shown) {
        auto& members = grouped[plan.groupName];
        if (members.empty())
            groupOrder.push_back(plan.groupName);
        members.push_back(plan);
    }
    for (const auto& name : groupOrder) {
        groupedFilteredOffers_.modify([&](auto& map) { map[name] = sortedByOrder(std::move(grouped[name])); });
    }
}

std::optional<std::string> OfferProviderManager::selectedTradeInDeviceMaxValue() const
{
    const auto& identifier = selectedTradeInIdentifier_.get();
    if (!identifier)
        return std::nullopt;
    const auto content = contentData();
    std::vector<TradeInDevice> devices;
    if (content->tradeInDevices) {
        for (const auto& device : *content->tradeInDevices) {
            if (device.tradeInId == *identifier)
                devices.push_back(device);
        }
    }
    std::stable_sort(devices.begin(), devices.end());
    const auto& capacity = selectedTradeInCapacity_.get();
    for (const auto& device : devices) {
        if (!capacity || (device.capacity && *device.capacity == *capacity))
            return device.displayMaxValue;
    }
    return std::nullopt;
}

} // namespace vitrane::core
