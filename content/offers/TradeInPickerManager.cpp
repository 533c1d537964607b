#include "content/offers/TradeInPickerManager.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "content/contentdata/ContentData.h"
#include "content/customdata/VariableCustomDataAccessor.h"
#include "content/offers/OfferProviderManager.h"
#include "content/package/Package.h"
#include "content/providers/PackageContentProvider.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

// Managers by their node's state key. Used from the main thread only, where views are built and
// packages close.
std::shared_ptr<ContentData> currentContent(const std::shared_ptr<PackageContentProvider>& provider)
{
    if (!provider || !provider->package())
        return nullptr;
    return provider->package()->currentContentData();
}

} // namespace

const TradeInDevice& noTradeIn()
{
    static const TradeInDevice device{"none", 0, "", std::nullopt, 0};
    return device;
}

std::shared_ptr<TradeInPickerManager> TradeInPickerManager::shared(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    auto node = viewData ? viewData : std::make_shared<ui::ViewData>();
    auto key = node->statePropertyKey();
    auto offerManager = contentProvider ? OfferProviderManager::shared(contentProvider) : nullptr;
    if (auto found = table().find(key)) {
        found->contentProvider_ = contentProvider;
        found->offerManager_ = std::move(offerManager);
        return found;
    }
    return table().manager(key, [&] {
        return std::make_shared<TradeInPickerManager>(
            Passkey(), std::move(node), contentProvider, std::move(offerManager));
    });
}

bool TradeInPickerManager::belongsTo(const Package& package) const
{
    const auto& provider = contentProvider_;
    return provider && provider->package() && provider->package()->identifier() == package.identifier();
}

TradeInPickerManager::TradeInPickerManager(Passkey, std::shared_ptr<ui::ViewData> viewData,
    std::shared_ptr<PackageContentProvider> contentProvider, std::shared_ptr<OfferProviderManager> offerManager)
    : viewData_(std::move(viewData))
    , offerManager_(std::move(offerManager))
    , contentProvider_(std::move(contentProvider))
{
}

TradeInPickerViewData TradeInPickerManager::customData() const
{
    return ui::decodedGeneralData<TradeInPickerViewData>(*viewData_).value_or(TradeInPickerViewData::defaultValue());
}

const ui::ContentProvider& TradeInPickerManager::contentProvider() const
{
    return *std::const_pointer_cast<const PackageContentProvider>(contentProvider_)->contentProvider();
}

std::vector<TradeInDevice> TradeInPickerManager::contentTradeInDevices() const
{
    const auto content = currentContent(offerManager_ ? offerManager_->contentProvider() : nullptr);
    if (!content || !content->tradeInDevices)
        return {};
    return *content->tradeInDevices;
}

std::optional<TradeInDevice> TradeInPickerManager::selectedTradeInDevice() const
{
    if (!offerManager_)
        return std::nullopt;
    const auto& identifier = offerManager_->selectedTradeInIdentifier().get();
    if (!identifier)
        return std::nullopt;
    const auto& capacity = offerManager_->selectedTradeInCapacity().get();
    for (auto& device : contentTradeInDevices()) {
        // The no-trade-in device is not content; should content hold one, it still reads absent.
        if (device.tradeInId == *identifier && device.capacity == capacity && device != noTradeIn())
            return device;
    }
    return std::nullopt;
}

void TradeInPickerManager::setSelectedTradeInDevice(const std::optional<TradeInDevice>& device)
{
    if (!offerManager_)
        return;
    const bool clears = !device || *device == noTradeIn();
    offerManager_->setSelectedTradeInIdentifier(clears ? std::nullopt : std::optional(device->tradeInId));
    offerManager_->setSelectedTradeInCapacity(clears ? std::nullopt : device->capacity);
}

std::map<std::string, std::vector<TradeInDevice>> TradeInPickerManager::groupedTradeInDevices() const
{
    auto devices = contentTradeInDevices();
    const auto identifier = resolvedValue(*this, &TradeInPickerViewData::bindingIdentifier);
    std::optional<ContentDataDictionary> collection;
    if (const auto content = currentContent(contentProvider_)) {
        for (const auto& dictionary : content->contentDataDictionaries) {
            if ((collection = dictionary.dictionary(identifier)))
                break;
        }
    }
    if (collection && collection->dictionaries) {
        std::set<std::string, std::less<>> allowed;
        for (const auto& child : *collection->dictionaries)
            allowed.insert(child.identifier);
        std::erase_if(devices, [&](const TradeInDevice& device) { return !allowed.contains(device.tradeInId); });
    }
    devices.insert(devices.begin(), noTradeIn());
    std::map<std::string, std::vector<TradeInDevice>> groups;
    for (auto& device : devices)
        groups[device.tradeInId].push_back(std::move(device));
    return groups;
}

std::vector<std::string> TradeInPickerManager::allTradeInDeviceIds() const
{
    // Identifiers in order of first appearance, each ranked by its last device.
    std::vector<std::string> identifiers;
    std::unordered_map<std::string, std::int64_t> ranks;
    for (const auto& device : contentTradeInDevices()) {
        const auto [at, inserted] = ranks.insert_or_assign(device.tradeInId, device.order.value_or(0));
        if (inserted)
            identifiers.push_back(device.tradeInId);
    }
    std::stable_sort(identifiers.begin(), identifiers.end(),
        [&](const std::string& a, const std::string& b) { return ranks.at(a) < ranks.at(b); });
    identifiers.insert(identifiers.begin(), "none");
    return identifiers;
}

} // namespace vitrane::core
