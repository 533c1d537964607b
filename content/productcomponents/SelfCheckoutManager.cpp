#include "content/productcomponents/SelfCheckoutManager.h"

#include <optional>
#include <string_view>
#include <utility>

#include "content/backend/Endpoint.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/contentdata/ContentData.h"
#include "content/dataservices/Store.h"
#include "content/package/Package.h"
#include "content/productcomponents/SelfCheckoutData.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "foundation/network/ResponseDecoding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace {

constexpr std::string_view partNumberKey = "brasko.partNumber";
constexpr std::string_view eligibilityKey = "brasko.selfCheckoutEligible";

// Operators read these on standard output, in the log and in the system events alike.
void reportFailure(const std::string& message)
{
    foundation::logging::SynchronizedTextOutputStream::standardOutput()->write(message + "\n");
    ui::Logger::log(ui::LogType::error, message);
    ui::SystemEventManager::shared()->send(ui::SystemEventType::error, message);
}

std::string withoutPartNumberKey(std::string identifier)
{
    for (auto found = identifier.find(partNumberKey); found != std::string::npos;
         found = identifier.find(partNumberKey, found))
        identifier.erase(found, partNumberKey.size());
    return identifier;
}

// The entry holding the part number under a part-number identifier: the first in content order,
// then whatever only the index holds, in key order.
std::optional<std::string> partNumberIdentifier(const ContentData& content, const std::string& partNumber)
{
    const auto matches = [&](const ContentDataEntry& entry) {
        return entry.value && *entry.value == partNumber && entry.identifier.find(partNumberKey) != std::string::npos;
    };
    for (const auto& dictionary : content.contentDataDictionaries) {
        for (const auto& listed : dictionary.allEntries()) {
            const auto indexed = content.entriesByID.find(ContentData::entryKey(listed));
            if (indexed != content.entriesByID.end() && matches(indexed->second))
                return indexed->second.identifier;
        }
    }
    for (const auto& [key, entry] : content.entriesByID) {
        if (matches(entry))
            return entry.identifier;
    }
    return std::nullopt;
}

} // namespace

struct SelfCheckoutManager::PendingCheck {
    bool cancelled = false;
};

SelfCheckoutManager::SelfCheckoutManager(std::vector<std::string> partNumbers, std::shared_ptr<Package> package,
    std::shared_ptr<NetworkRequestManager> network)
    : partNumbers_(std::move(partNumbers))
    , package_(std::move(package))
    , network_(std::move(network))
{
}

// A waiting check finds the manager gone and does nothing; releasing cancels nothing.
SelfCheckoutManager::~SelfCheckoutManager() = default;

std::string SelfCheckoutManager::partNumbersDescription(const std::vector<std::string>& partNumbers)
{
    std::string text = "[";
    for (std::size_t i = 0; i < partNumbers.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += '"';
        for (const char c : partNumbers[i]) {
            switch (c) {
            case '"':
                text += "\\\"";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\r':
                text += "\\r";
                break;
            case '\t':
                text += "\\t";
                break;
            default:
                text += c;
            }
        }
        text += '"';
    }
    return text + "]";
}

void SelfCheckoutManager::setState(State state)
{
    state_ = state;
}

void SelfCheckoutManager::checkAvailability(const SelfCheckoutData& data, double delay, Completion completion)
{
    if (data.mockState != State::empty) {
        setState(data.mockState);
        return;
    }
    if (checkAvailabilityWork_)
        checkAvailabilityWork_->cancelled = true;
    auto work = std::make_shared<PendingCheck>();
    checkAvailabilityWork_ = work;
    platform::DispatchQueue::main().asyncAfter(
        delay, [work, weak = weak_from_this(), data, completion = std::move(completion)]() mutable {
            if (work->cancelled)
                return;
            const auto manager = weak.lock();
            if (!manager)
                return;
            if (manager->checkAvailabilityWork_ == work)
                manager->checkAvailabilityWork_.reset();
            if (!data.isInventoryCheckEnabled && !data.isSelfCheckoutEnabled) {
                manager->setState(State::empty);
                return;
            }
            manager->fetchSelfCheckoutStatus(data, std::move(completion));
        });
}

bool SelfCheckoutManager::isSelfCheckoutEligible(const SelfCheckoutData& data) const
{
    if (!package_)
        return data.isSelfCheckoutEnabled;
    for (const auto& partNumber : partNumbers_) {
        const auto found = partNumberIdentifier(*package_->currentContentData(), partNumber);
        if (!found)
            continue;
        const auto key = withoutPartNumberKey(*found) + std::string(eligibilityKey);
        // Read afresh: the content may have changed while the key was made.
        const auto content = package_->currentContentData();
        const auto eligibility = content->entriesByID.find(key);
        if (eligibility != content->entriesByID.end() && eligibility->second.value
            && *eligibility->second.value == "false")
            return false;
    }
    return data.isSelfCheckoutEnabled;
}

void SelfCheckoutManager::fetchSelfCheckoutStatus(const SelfCheckoutData& data, Completion completion)
{
    const auto locale = package_ ? package_->currentLocale() : std::string();
    const auto storeNumber = package_ ? package_->store().storeNumber : std::string();
    const bool eligible = isSelfCheckoutEligible(data);
    const auto endpoint = Endpoint::Device::inventorySelfCheck(
        partNumbers_, locale, storeNumber, eligible, data.isInventoryCheckEnabled, data.urlType);
    auto finish = [weak = weak_from_this(), partNumbers = partNumbers_, data, completion = std::move(completion)](
                      const StatusResult& result) {
        if (const auto manager = weak.lock())
            manager->handleStatusResult(result, data, completion);
        if (result.isFailure())
            reportFailure("Failed to get product self checkout status for part numbers "
                + partNumbersDescription(partNumbers) + ": " + result.error().description());
    };
    if (!network_) {
        finish(StatusResult::failure(foundation::network::TolvarNetworkError::missingURL()));
        return;
    }
    // Only a 2xx answer is read; any other status is a failure like a transport error.
    network_->request(endpoint, platform::DispatchQueue::main(), false, foundation::network::ProgressBlock(),
        [finish = std::move(finish)](const foundation::network::RequestResult& result) {
            if (result.isFailure())
                return finish(StatusResult::failure(result.error()));
            finish(result.value().map<SelfCheckoutStatus>(std::nullopt, foundation::coding::DecodeOptions{}, true));
        });
}

void SelfCheckoutManager::handleStatusResult(
    const StatusResult& result, const SelfCheckoutData& data, const Completion& completion)
{
    if (result.isFailure()) {
        reportFailure("Failed in response get product self checkout status for part numbers "
            + partNumbersDescription(partNumbers_) + ": " + result.error().description());
        model_->qrCodeURL = std::string();
        model_->qrCodeGuid.reset();
        setState(State::empty);
        if (completion)
            completion(State::empty);
        return;
    }
    const auto& status = result.value();
    State next = State::empty;
    if (data.isSelfCheckoutEnabled && data.isInventoryCheckEnabled) {
        if (status.storeSelfCheckoutStatus)
            next = status.inventoryStatus ? State::available : State::unavailable;
    } else if (data.isSelfCheckoutEnabled) {
        next = status.storeSelfCheckoutStatus ? State::available : State::empty;
    } else if (data.isInventoryCheckEnabled) {
        next = status.inventoryStatus ? State::available : State::unavailable;
    }
    if (next != state_.get())
        setState(next);
    model_->qrCodeGuid = status.guid;
    if (status.url != model_->qrCodeURL.get())
        model_->qrCodeURL = status.url;
    if (completion)
        completion(next);
}

} // namespace vitrane::core
