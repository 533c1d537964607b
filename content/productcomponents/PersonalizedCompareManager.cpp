#include "content/productcomponents/PersonalizedCompareManager.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/QVXHeader.h"
#include "content/complex/SelectedDeviceSubject.h"
#include "content/package/Package.h"
#include "content/productcomponents/PersonalizedCompareRecords.h"
#include "foundation/extensions/PercentDecoding.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/identity/AppIdentity.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"
#include "viewengine/node/GeneralData.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

void sendEvent(ui::SystemEventType type, std::string message)
{
    ui::SystemEventManager::shared()->send(type, std::move(message));
}

// The value of the first query item named exactly "expires" (percent escapes decoded), or none:
// also for a text that is no URL reference (a blank or control character in it) or one without a
// query.
std::optional<std::string> expiresItem(std::string_view link)
{
    for (const char character : link) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte <= 0x20 || byte >= 0x7f)
            return std::nullopt;
    }
    const auto fragment = link.find('#');
    const auto question = link.find('?');
    if (question == std::string_view::npos || (fragment != std::string_view::npos && fragment < question))
        return std::nullopt;
    auto query = link.substr(question + 1);
    if (fragment != std::string_view::npos)
        query = link.substr(question + 1, fragment - question - 1);
    while (true) {
        const auto ampersand = query.find('&');
        const auto item = query.substr(0, ampersand);
        const auto equals = item.find('=');
        if (foundation::percentDecoded(item.substr(0, equals)) == "expires") {
            if (equals == std::string_view::npos)
                return std::nullopt;
            return foundation::percentDecoded(item.substr(equals + 1));
        }
        if (ampersand == std::string_view::npos)
            return std::nullopt;
        query.remove_prefix(ampersand + 1);
    }
}

// The whole text as a floating-point number (an optional sign, digits with a fraction or an
// exponent, or the infinities and NaN); no blanks anywhere.
std::optional<double> wholeNumber(std::string_view text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Seconds since 1970 as a wall time, held within what the clock can represent; NaN lies before
// every time.
PersonalizedCompareManager::WallTime wallTime(double seconds)
{
    using WallTime = PersonalizedCompareManager::WallTime;
    if (std::isnan(seconds))
        return WallTime::min();
    const auto limit = static_cast<double>(WallTime::duration::max().count()) * WallTime::duration::period::num
        / WallTime::duration::period::den;
    if (seconds >= limit)
        return WallTime::max();
    if (seconds <= -limit)
        return WallTime::min();
    return WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(seconds)));
}

} // namespace

bool isRunningInContentBuilder()
{
    return platform::AppIdentity::current().bundleIdentifier == PersonalizedCompareManager::builderBundleIdentifier;
}

std::shared_ptr<PersonalizedCompareManager> PersonalizedCompareManager::shared(
    std::shared_ptr<NetworkRequestManager> network, std::shared_ptr<Package> package,
    std::shared_ptr<ui::ViewData> viewData)
{
    if (!viewData)
        viewData = std::make_shared<ui::ViewData>();
    auto key = viewData->statePropertyKey();
    return table().manager(key, [&] {
        return std::make_shared<PersonalizedCompareManager>(
            Key(), std::move(network), std::move(package), std::move(viewData));
    });
}

void PersonalizedCompareManager::removeManagers(const Package& package)
{
    PackageViewManagers::removeManagers(package);
    globallySelectedDeviceSubject().send(std::nullopt);
}

bool PersonalizedCompareManager::belongsTo(const Package& package) const
{
    return package_ && package_->manifest.identifier == package.manifest.identifier;
}

const platform::CurrentValueSubject<std::optional<std::string>>&
PersonalizedCompareManager::globallySelectedDeviceSubject()
{
    return vitrane::core::globallySelectedDeviceSubject();
}

PersonalizedCompareManager::PersonalizedCompareManager(Key, std::shared_ptr<NetworkRequestManager> network,
    std::shared_ptr<Package> package, std::shared_ptr<ui::ViewData> viewData)
    : network_(std::move(network))
    , package_(std::move(package))
    , viewData_(viewData ? std::move(viewData) : std::make_shared<ui::ViewData>())
{
}

PersonalizedCompareManager::~PersonalizedCompareManager()
{
    stopListeningForSelection();
}

void PersonalizedCompareManager::setSelectedDeviceIdentifier(std::optional<std::string> identifier)
{
    selectedDeviceIdentifier_.set(std::move(identifier));
    stopListeningForSelection();
}

PersonalizedCompareData PersonalizedCompareManager::customData() const
{
    auto decoded = ui::decodedGeneralData<PersonalizedCompareData>(*viewData_);
    return decoded ? std::move(*decoded) : PersonalizedCompareData::defaultValue();
}

void PersonalizedCompareManager::requestCompareLink(Completion completion)
{
    state.set(LoadableViewState::loading);
    if (const auto settings = ui::decodedGeneralData<PersonalizedCompareData>(*viewData_);
        settings && settings->mockState) {
        link.set(std::string(mockLink));
        guid_ = std::string(mockGuid);
        state.set(settings->mockStateValue);
        if (completion)
            completion(std::nullopt);
        return;
    }

    std::string locale;
    std::string partNumber;
    std::string pmid;
    std::string storeNumber;
    if (package_) {
        locale = package_->currentLocale();
        partNumber = package_->hostDeviceMPN;
        pmid = package_->hostDevicePMID;
        storeNumber = package_->store().storeNumber;
    }
    if (isRunningInContentBuilder()) {
        if (partNumber.empty())
            partNumber = builderPartNumber;
        if (pmid.empty())
            pmid = builderPMID;
        if (storeNumber.empty())
            storeNumber = builderStoreNumber;
    }

    auto self = shared_from_this();
    if (!network_) {
        // A manager made without a request manager cannot ask; it fails like a request would.
        platform::DispatchQueue::main().async([self, completion = std::move(completion)] {
            const auto error = TolvarNetworkError::requestMapping("No request manager");
            self->compareLinkFailed(error);
            if (completion)
                completion(error);
        });
        return;
    }
    const auto endpoint = Endpoint::Device::compareQRCode(locale, partNumber, pmid, storeNumber);
    network_->request<CompareUrlResponse>(endpoint, platform::DispatchQueue::main(), {},
        std::function<void(NetworkRequestManager::DecodedResult<CompareUrlResponse>)>(
            [self, completion = std::move(completion)](
                NetworkRequestManager::DecodedResult<CompareUrlResponse> result) {
                if (result.isFailure()) {
                    self->compareLinkFailed(result.error());
                    if (completion)
                        completion(result.error());
                    return;
                }
                auto response = std::move(result).value();
                self->compareLinkReceived(std::move(response.qrCode), std::move(response.uuid));
                if (completion)
                    completion(std::nullopt);
            }));
}

void PersonalizedCompareManager::reset()
{
    state.set(LoadableViewState::loading);
    link.set(std::nullopt);
    setSelectedDeviceIdentifier(std::string());
}

void PersonalizedCompareManager::compareLinkReceived(std::string qrCode, std::string uuid)
{
    link.set(std::move(qrCode));
    guid_ = std::move(uuid);
    expirationDate_ = expirationDate(link.get());
    state.set(LoadableViewState::ready);
    startListeningForSelection();
}

void PersonalizedCompareManager::compareLinkFailed(const TolvarNetworkError& error)
{
    sendEvent(ui::SystemEventType::error, "Personalized Compare - Failed to get QR code link: " + error.description());
    link.set(std::nullopt);
    guid_.reset();
    state.set(LoadableViewState::error);
}

bool PersonalizedCompareManager::canAcceptDeviceSelection() const
{
    if (expirationDate_ && *expirationDate_ > platform::Clock::current().now())
        return true;
    sendEvent(ui::SystemEventType::info,
        "Personalized Compare - Cannot accept device selection. Already past link expiration date.");
    return false;
}

PersonalizedCompareManager::WallTime PersonalizedCompareManager::expirationDate(const std::optional<std::string>& link)
{
    if (!link)
        return WallTime::max();
    const auto item = expiresItem(*link);
    if (!item)
        return WallTime::max();
    const auto seconds = wholeNumber(*item);
    if (!seconds)
        return WallTime::max();
    return wallTime(*seconds);
}

void PersonalizedCompareManager::startListeningForSelection()
{
    if (!platform::DispatchQueue::isMainThread()) {
        platform::DispatchQueue::main().async([self = shared_from_this()] { self->startListeningForSelection(); });
        return;
    }
    // At most one observer and one timer: a second link answer replaces the first listening.
    stopListeningForSelection();
    if (isRunningInContentBuilder()) {
        platform::DispatchQueue::main().asyncAfter(platform::DispatchTime::now() + builderSelectionDelay,
            [self = shared_from_this()] { self->setSelectedDeviceIdentifier(std::string(builderSelectedDevice)); });
        return;
    }
    if (!canAcceptDeviceSelection())
        return;
    std::weak_ptr<PersonalizedCompareManager> weak = weak_from_this();
    pushObserverToken_
        = platform::NotificationCenter::defaultCenter().addObserver(std::string(remotePushNotificationReceived), {},
            platform::DispatchQueue::main(), [weak](const platform::Notification& notification) {
                if (const auto manager = weak.lock())
                    manager->handlePushNotification(notification);
            });
    const double interval = package_ ? package_->personalizedComparePollingInterval : 0;
    if (interval > 0) {
        const auto period = platform::secondsToNanoseconds(interval);
        platform::DispatchSourceTimer timer(platform::DispatchQueue::main());
        timer.setEventHandler([weak] {
            if (const auto manager = weak.lock())
                manager->pollingTimerFired();
        });
        timer.schedule(platform::DispatchTime::now() + period, period);
        timer.resume();
        pollingTimer_ = std::move(timer);
    }
}

void PersonalizedCompareManager::stopListeningForSelection()
{
    if (pushObserverToken_)
        platform::NotificationCenter::defaultCenter().removeObserver(pushObserverToken_);
    pushObserverToken_ = {};
    if (pollingTimer_)
        pollingTimer_->cancel();
    pollingTimer_.reset();
}

void PersonalizedCompareManager::pollingTimerFired()
{
    if (!guid_ || !canAcceptDeviceSelection()) {
        stopListeningForSelection();
        return;
    }
    if (!network_)
        return;
    std::weak_ptr<PersonalizedCompareManager> weak = weak_from_this();
    network_->request<PersonalizedComparePollResponse>(Endpoint::Device::comparePoll(*guid_),
        platform::DispatchQueue::main(), {},
        std::function<void(NetworkRequestManager::DecodedResult<PersonalizedComparePollResponse>)>(
            [weak](NetworkRequestManager::DecodedResult<PersonalizedComparePollResponse> result) {
                const auto manager = weak.lock();
                if (!manager)
                    return;
                if (result.isFailure()) {
                    sendEvent(ui::SystemEventType::error,
                        "Personalized Compare - Poll failed with " + result.error().description());
                    return;
                }
                const auto& response = result.value();
                sendEvent(ui::SystemEventType::info,
                    "Personalized Compare - Received via polling. UUID=" + response.uuid
                        + ", customSubClassCode=" + response.customSubClassCode);
                if (manager->canAcceptDeviceSelection())
                    manager->setSelectedDeviceIdentifier(response.customSubClassCode);
                else
                    manager->stopListeningForSelection();
            }));
}

void PersonalizedCompareManager::handlePushNotification(const platform::Notification& notification)
{
    const auto payload = PersonalizedComparePayload::make(notification.userInfo);
    if (!payload) {
        sendEvent(ui::SystemEventType::error, "Personalized Compare - Push notification parsing failed.");
        return;
    }
    sendEvent(ui::SystemEventType::info,
        "Personalized Compare - Received via push notification. UUID=" + payload->uuid
            + ", customSubClassCode=" + payload->customSubClassCode);
    if (!guid_) {
        sendEvent(ui::SystemEventType::info, "Personalize Compare - Could not retrieve GUID.");
        return;
    }
    if (payload->uuid != *guid_) {
        sendEvent(ui::SystemEventType::info,
            "Personalize Compare - UUID from push notification does not match current GUID " + *guid_);
        return;
    }
    if (!canAcceptDeviceSelection())
        return;
    setSelectedDeviceIdentifier(payload->customSubClassCode);
}

} // namespace vitrane::core
