#include "content/offers/OffersContentProvider.h"

#include <algorithm>
#include <cctype>

#include "content/contentdata/ContentData.h"
#include "content/offers/OfferProviderData.h"
#include "content/offers/OfferProviderManager.h"
#include "content/package/Package.h"
#include "content/productcomponents/CurrentProductContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/extensions/StringExtensions.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

using Case = OffersContentEntry::Case;

constexpr std::string_view offerSeparator = "$$";

constexpr std::array<std::pair<Case, std::string_view>, 20> caseNames{{
    {Case::fromPriceWithNoTradeIn, "fromPriceWithNoTradeIn"},
    {Case::fromPriceWithDefaultTradeIn, "fromPriceWithDefaultTradeIn"},
    {Case::monthlyFromPriceWithNoTradeIn, "monthlyFromPriceWithNoTradeIn"},
    {Case::monthlyFromPriceWithDefaultTradeIn, "monthlyFromPriceWithDefaultTradeIn"},
    {Case::monthlyFromPriceTermsWithDefaultTradeIn, "monthlyFromPriceTermsWithDefaultTradeIn"},
    {Case::defaultTradeInDevice, "defaultTradeInDevice"},
    {Case::selectedTradeInDevice, "selectedTradeInDevice"},
    {Case::selectedTradeInDeviceCapacity, "selectedTradeInDeviceCapacity"},
    {Case::selectedTradeInDeviceMaxValue, "selectedTradeInDeviceMaxValue"},
    {Case::defaultTradeInDeviceCapacity, "defaultTradeInDeviceCapacity"},
    {Case::capacityOption, "capacityOption"},
    {Case::axCapacityOptionLabel, "axCapacityOptionLabel"},
    {Case::paymentTypeLabel, "paymentTypeLabel"},
    {Case::tradeInDeviceMaxValue, "tradeInDeviceMaxValue"},
    {Case::offerOrder, "offerOrder"},
    {Case::payInFullPrice, "payInFullPrice"},
    {Case::payMonthlyPrice, "payMonthlyPrice"},
    {Case::payMonthlyInstallment, "payMonthlyInstallment"},
    {Case::cashDiscountedPrice, "cashDiscountedPrice"},
    {Case::cashDiscountPercentage, "cashDiscountPercentage"},
}};


std::string lowercased(std::string_view text)
{
    std::string lower(text);
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

const ContentDataEntry* subEntryTitled(const std::vector<ContentDataEntry>& entries, std::string_view title)
{
    const auto found
        = std::find_if(entries.begin(), entries.end(), [&](const ContentDataEntry& e) { return e.title == title; });
    return found == entries.end() ? nullptr : &*found;
}

} // namespace

// ---- OffersContentEntry

const std::array<Case, 20>& OffersContentEntry::allCases()
{
    static const std::array<Case, 20> cases = [] {
        std::array<Case, 20> made{};
        for (std::size_t i = 0; i < caseNames.size(); ++i)
            made[i] = caseNames[i].first;
        return made;
    }();
    return cases;
}

std::optional<OffersContentEntry> OffersContentEntry::make(std::string_view identifier)
{
    const auto name = foundation::replacingOccurrences(identifier, "offers.", "");
    for (const auto& [kind, raw] : caseNames) {
        if (raw == name)
            return OffersContentEntry(kind);
    }
    return std::nullopt;
}

std::string_view OffersContentEntry::rawValue() const
{
    return caseNames[static_cast<std::size_t>(kind_)].second;
}

std::string OffersContentEntry::identifier() const
{
    return std::string(namespaceText) + "." + std::string(rawValue());
}

// ---- OffersContentProvider

OffersContentProvider::OffersContentProvider(
    std::shared_ptr<OfferProviderManager> manager, std::shared_ptr<ui::ViewData> viewData)
    : manager_(std::move(manager))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
{
}

std::shared_ptr<CustomContentProvider> OffersContentProvider::provider(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    return std::make_shared<OffersContentProvider>(OfferProviderManager::shared(contentProvider), viewData);
}

std::shared_ptr<ContentData> OffersContentProvider::content() const
{
    const auto& provider = manager_->contentProvider();
    const auto& package = provider ? provider->package() : nullptr;
    auto content = package ? package->currentContentData() : nullptr;
    return content ? content : std::make_shared<ContentData>();
}

std::optional<std::string> OffersContentProvider::text(
    Case kind, const std::optional<std::string>& item, const std::optional<std::string>& product) const
{
    const auto& m = *manager_;
    const auto orEmpty = [](const std::optional<std::string>& text) { return text.value_or(std::string()); };
    const auto offer = [&]() -> const OfferPlan* {
        if (!item)
            return nullptr;
        const auto& offers = m.allFilteredOffers().get();
        const auto found
            = std::find_if(offers.begin(), offers.end(), [&](const OfferPlan& plan) { return plan.offerId == *item; });
        return found == offers.end() ? nullptr : &*found;
    };
    switch (kind) {
    case Case::fromPriceWithNoTradeIn:
        return orEmpty(m.lowestPayInFullPriceWithNoTradeIn());
    case Case::fromPriceWithDefaultTradeIn:
        return orEmpty(m.lowestPayInFullPriceWithTradeIn());
    case Case::monthlyFromPriceWithNoTradeIn:
        return orEmpty(m.lowestMonthlyPriceWithNoTradeIn());
    case Case::monthlyFromPriceWithDefaultTradeIn: {
        const auto& plan = m.lowestMonthlyOfferWithDefaultTradeIn();
        return plan ? plan->displayPrice : std::string();
    }
    case Case::monthlyFromPriceTermsWithDefaultTradeIn: {
        const auto& plan = m.lowestMonthlyOfferWithDefaultTradeIn();
        return std::to_string(plan ? plan->installments.value_or(0) : 0);
    }
    case Case::defaultTradeInDevice:
        return m.defaultTradeInIdentifier();
    case Case::selectedTradeInDevice:
        return std::nullopt;
    case Case::selectedTradeInDeviceCapacity:
        return orEmpty(capacityLabel(m.selectedTradeInIdentifier().get(), m.selectedTradeInCapacity().get(), false));
    case Case::selectedTradeInDeviceMaxValue:
        return orEmpty(m.selectedTradeInDeviceMaxValue());
    case Case::defaultTradeInDeviceCapacity:
        return orEmpty(m.defaultTradeInDeviceCapacity());
    case Case::capacityOption:
        return orEmpty(capacityLabel(product, item, false));
    case Case::axCapacityOptionLabel:
        return orEmpty(capacityLabel(product, item, true));
    case Case::paymentTypeLabel:
        return orEmpty(paymentTypeLabel(item));
    case Case::tradeInDeviceMaxValue:
        return orEmpty(tradeInValue(product, item));
    case Case::offerOrder: {
        if (!item)
            return "0";
        const auto& sorted = m.allFilteredOffersSorted();
        const auto found
            = std::find_if(sorted.begin(), sorted.end(), [&](const OfferPlan& plan) { return plan.offerId == *item; });
        return std::to_string(found == sorted.end() ? 0 : (found - sorted.begin()) + 1);
    }
    case Case::payInFullPrice: {
        const auto* plan = offer();
        if (!plan)
            return std::string();
        if (m.selectedPaymentType().get() == PaymentType::payMonthly && plan->displayFullPrice)
            return *plan->displayFullPrice;
        return plan->displayPrice;
    }
    case Case::payMonthlyPrice: {
        const auto* plan = offer();
        return plan ? plan->displayPrice : std::string();
    }
    case Case::payMonthlyInstallment: {
        const auto* plan = offer();
        return std::to_string(plan ? plan->installments.value_or(0) : 0);
    }
    case Case::cashDiscountedPrice: {
        const auto* plan = offer();
        return plan ? orEmpty(plan->cashDiscountedDisplayPrice) : std::string();
    }
    case Case::cashDiscountPercentage: {
        const auto* plan = offer();
        return plan ? orEmpty(plan->cashDiscountPercentage) : std::string();
    }
    }
    return std::nullopt;
}

std::optional<std::string> OffersContentProvider::capacityLabel(
    const std::optional<std::string>& tradeIn, const std::optional<std::string>& capacity, bool assistive) const
{
    if (!capacity)
        return std::nullopt;
    const auto data = ui::decodedGeneralData<OfferProviderData>(*viewData_).value_or(OfferProviderData::defaultValue());
    const auto& provider = manager_->contentProvider();
    if (!provider)
        return std::nullopt;
    const auto collection = ui::resolvedValue(
        data, [](const OfferProviderData& d) { return d.capacityCollectionEntryIdentifier; },
        *std::const_pointer_cast<const PackageContentProvider>(provider)->contentProvider());
    const auto prefix = tradeIn ? *tradeIn : manager_->heroProductClassCode();
    const auto content = this->content();
    auto found = content->entriesByID.find(rebasedIdentifier(collection, prefix));
    if (found == content->entriesByID.end())
        found = content->entriesByID.find(collection);
    if (found == content->entriesByID.end() || !found->second.collection)
        return std::nullopt;
    const auto wanted = lowercased(*capacity);
    for (const auto& item : *found->second.collection) {
        if (!item.collectionItemEntries || item.collectionItemEntries->empty())
            continue;
        const auto* title = subEntryTitled(*item.collectionItemEntries, "title");
        if (!title || !title->value || lowercased(*title->value) != wanted)
            continue;
        const auto* label = subEntryTitled(*item.collectionItemEntries, assistive ? "accessibilityText" : "value");
        if (label && label->value)
            return label->value;
    }
    return std::nullopt;
}

std::optional<std::string> OffersContentProvider::paymentTypeLabel(const std::optional<std::string>& item) const
{
    if (!item || (*item != "payInFull" && *item != "payMonthly"))
        return std::nullopt;
    const auto& provider = manager_->contentProvider();
    if (!provider)
        return std::nullopt;
    const auto data = ui::decodedGeneralData<OfferProviderData>(*viewData_).value_or(OfferProviderData::defaultValue());
    const bool inFull = *item == "payInFull";
    const auto identifier = ui::resolvedValue(
        data, [inFull](const OfferProviderData& d) { return inFull ? d.payInFullLabel : d.payMonthlyLabel; },
        *std::const_pointer_cast<const PackageContentProvider>(provider)->contentProvider());
    const auto content = this->content();
    const auto found = content->entriesByID.find(identifier);
    return found == content->entriesByID.end() ? std::nullopt : found->second.value;
}

std::optional<std::string> OffersContentProvider::tradeInValue(
    const std::optional<std::string>& tradeIn, const std::optional<std::string>& capacity) const
{
    if (!tradeIn)
        return std::nullopt;
    const auto content = this->content();
    std::vector<TradeInDevice> devices;
    for (const auto& device : content->tradeInDevices.value_or(std::vector<TradeInDevice>{})) {
        if (device.tradeInId == *tradeIn)
            devices.push_back(device);
    }
    if (devices.empty())
        return std::nullopt;
    if (capacity) {
        const auto wanted = lowercased(*capacity);
        for (const auto& device : devices) {
            if (device.capacity && lowercased(*device.capacity) == wanted)
                return device.displayMaxValue;
        }
        return std::nullopt;
    }
    std::stable_sort(devices.begin(), devices.end(),
        [](const TradeInDevice& a, const TradeInDevice& b) { return a.maxValue > b.maxValue; });
    return devices.front().displayMaxValue;
}

std::optional<ContentEntryValue> OffersContentProvider::value(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>& productIdentifier) const
{
    const auto entry = OffersContentEntry::make(identifier);
    if (!entry)
        return std::nullopt;
    auto answer = text(entry->kind(), bindingIdentifier, productIdentifier);
    if (!answer)
        return std::nullopt;
    return ContentEntryValue{std::move(answer), std::nullopt};
}

std::optional<ContentDataEntry> OffersContentProvider::tradeInEntry(
    std::string_view identifier, std::string_view prefix, const std::string& device) const
{
    const auto rebased = rebasedIdentifier(foundation::replacingOccurrences(identifier, prefix, ""), device);
    const auto content = this->content();
    const auto found = content->entriesByID.find(rebased);
    return found == content->entriesByID.end() ? PackageContentProvider::emptyContentDataEntry() : found->second;
}

std::optional<ContentDataEntry> OffersContentProvider::contentEntry(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>& productIdentifier) const
{
    if (const auto entry = OffersContentEntry::make(identifier)) {
        if (auto answer = text(entry->kind(), bindingIdentifier, productIdentifier))
            return ContentDataEntry(
                "public.text", entry->key(), entry->identifier(), std::move(answer), title(), false);
    }
    if (identifier.starts_with(defualtTradeInIdentiferPrefix))
        return tradeInEntry(identifier, defualtTradeInIdentiferPrefix, manager_->defaultTradeInIdentifier());
    if (identifier.starts_with(selectedTradeInIdentiferPrefix)) {
        const auto& selected = manager_->selectedTradeInIdentifier().get();
        if (!selected)
            return std::nullopt;
        return tradeInEntry(identifier, selectedTradeInIdentiferPrefix, *selected);
    }
    if (!bindingIdentifier)
        return std::nullopt;
    const auto& offers = manager_->allFilteredOffers().get();
    const auto& groups = manager_->sortedGroupNames().get();
    const bool known = std::any_of(offers.begin(), offers.end(), [&](const OfferPlan& plan) {
        return plan.offerId == *bindingIdentifier;
    }) || std::find(groups.begin(), groups.end(), *bindingIdentifier) != groups.end();
    if (!known)
        return std::nullopt;
    return offerSpecificEntry(identifier, *bindingIdentifier);
}

std::optional<ContentDataEntry> OffersContentProvider::offerSpecificEntry(
    std::string_view identifier, const std::string& item) const
{
    const auto last = identifier.rfind(offerSeparator);
    if (last == std::string_view::npos)
        return std::nullopt;
    const auto suffix = identifier.substr(last + offerSeparator.size());
    const auto content = this->content();
    const OfferContentIdentifier cacheKey{std::string(identifier), item};
    if (const auto cached = customContentSearchCache_.find(cacheKey); cached != customContentSearchCache_.end()) {
        if (const auto found = content->entriesByID.find(cached->second); found != content->entriesByID.end())
            return found->second;
    }
    const auto marker = std::string(offerSeparator) + item + std::string(offerSeparator);
    const auto matches = [&](const std::string& key) {
        return key.find(marker) != std::string::npos && std::string_view(key).ends_with(suffix);
    };
    // Keys in content order (the dictionaries' entries as they stand), then any the index alone
    // holds, so that of several matching keys every run finds the same one.
    std::optional<std::string> chosen;
    for (const auto& dictionary : content->contentDataDictionaries) {
        for (const auto& entry : dictionary.allEntries()) {
            const auto& key = ContentData::entryKey(entry);
            if (matches(key) && content->entriesByID.count(key)) {
                chosen = key;
                break;
            }
        }
        if (chosen)
            break;
    }
    if (!chosen) {
        for (const auto& [key, entry] : content->entriesByID) {
            if (matches(key)) {
                chosen = key;
                break;
            }
        }
    }
    if (!chosen)
        return PackageContentProvider::emptyContentDataEntry();
    customContentSearchCache_[cacheKey] = *chosen;
    return content->entriesByID.find(*chosen)->second;
}

std::optional<ContentDataDictionary> OffersContentProvider::tradeInDictionary(
    const std::string& device, std::string_view value, std::string_view prefix) const
{
    const auto& provider = manager_->contentProvider();
    const auto& package = provider ? provider->package() : nullptr;
    if (!package)
        return std::nullopt;
    auto found = findCollectionEntry(device, *package);
    if (!found)
        return std::nullopt;
    found->value = std::string(value);
    return prefixingIdentifiers(*found, prefix);
}

std::vector<ContentDataDictionary> OffersContentProvider::subdictionaries() const
{
    std::vector<ContentDataDictionary> dictionaries;
    const auto& defaultDevice = manager_->defaultTradeInIdentifier();
    if (auto found = tradeInDictionary(defaultDevice, "Default Trade-In device", defualtTradeInIdentiferPrefix))
        dictionaries.push_back(std::move(*found));
    const auto& selected = manager_->selectedTradeInIdentifier().get();
    if (auto found = tradeInDictionary(
            selected.value_or(defaultDevice), "Selected Trade-In device", selectedTradeInIdentiferPrefix))
        dictionaries.push_back(std::move(*found));
    return dictionaries;
}

std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> OffersContentProvider::entryDescriptors() const
{
    std::vector<std::shared_ptr<const CustomContentEntryDescriptor>> descriptors;
    for (const auto kind : OffersContentEntry::allCases())
        descriptors.push_back(std::make_shared<const OffersContentEntry>(kind));
    return descriptors;
}

std::shared_ptr<const CustomContentEntryDescriptor> OffersContentProvider::entryDescriptor(
    std::string_view identifier) const
{
    const auto entry = OffersContentEntry::make(identifier);
    return entry ? std::make_shared<const OffersContentEntry>(*entry) : nullptr;
}

std::set<std::string> OffersContentProvider::rebasedIdentifiers(std::string_view binding) const
{
    const auto last = binding.rfind(offerSeparator);
    if (binding.empty() || last == std::string_view::npos)
        return {};
    const auto tail = binding.substr(last);
    std::set<std::string> found;
    for (const auto& [key, entry] : content()->entriesByID) {
        if (std::string_view(key).ends_with(tail))
            found.insert(key);
    }
    return found;
}

} // namespace vitrane::core
