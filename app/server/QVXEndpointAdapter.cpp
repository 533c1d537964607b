#include "app/server/QVXEndpointAdapter.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "app/configuration/Configuration.h"
#include "app/server/DeviceEndpoints.h"
#include "content/backend/QVXHeader.h"
#include "content/support/AppVersionInfo.h"
#include "foundation/crypto/HMAC.h"
#include "foundation/extensions/Base64.h"
#include "foundation/utilities/UUID.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

using vitrane::core::QVXHeader;

QVXEndpointAdapter::QVXEndpointAdapter(Collaborators collaborators, std::optional<vitrane::core::URLCache> urlCache)
    : collaborators_(std::move(collaborators))
    , urlCache_(std::move(urlCache))
{
}

std::string QVXEndpointAdapter::baseURL() const
{
    std::call_once(run_->baseURLOnce, [this] {
        if (const auto& configuration = collaborators_.configuration)
            run_->baseURL = vitrane::app::baseURL(configuration->currentEnvironment(), *configuration).value_or("");
    });
    return run_->baseURL;
}

std::string QVXEndpointAdapter::accessKey(
    std::string_view applicationID, std::string_view timestamp, std::string_view secret)
{
    std::string message(applicationID);
    message += '_';
    message += timestamp;
    const auto code = foundation::HMAC::authenticationCode(foundation::HMAC::Key{foundation::bytesOf(secret)},
        foundation::HMAC::Algorithm::sha256, foundation::bytesOf(message));
    return foundation::base64Encoded(std::span<const std::uint8_t>(code));
}

vitrane::core::Endpoint::HeaderFields QVXEndpointAdapter::headerFields(foundation::network::RequestMode mode) const
{
    const auto& version = vitrane::core::AppVersionInfo::current();
    const auto& facts = collaborators_.deviceFacts;
    const auto applicationID
        = collaborators_.applicationID.empty() ? applicationIdentifier() : collaborators_.applicationID;
    const auto session = takeSessionSnapshot(collaborators_.session);

    std::string productType = (facts.productType ? facts.productType() : std::nullopt).value_or("UNKNOWN");
    std::replace(productType.begin(), productType.end(), '_', ',');
    const std::string systemVersion = facts.systemVersion ? facts.systemVersion() : std::string();

    vitrane::core::Endpoint::HeaderFields headers;
    const auto set = [&](std::string_view name, std::string value) { headers[std::string(name)] = std::move(value); };
    set("Accept", "application/json");
    set("Content-Type", "application/json");
    set("User-Agent",
        "Scovel/" + version.appVersion + " (" + version.appBuildNumber + ") " + productType + "/" + systemVersion);
    set(QVXHeader::appID, applicationID);
    set(QVXHeader::appVersion, version.appVersion);
    set(QVXHeader::appName, std::string(applicationName));
    set(QVXHeader::transactionID, foundation::UUID::random().uuidString());
    if (session.deviceSharedSecretKey) {
        const auto seconds
            = std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().now().time_since_epoch());
        const auto timestamp = std::to_string(static_cast<long>(seconds.count()));
        set(QVXHeader::accessKey, accessKey(applicationID, timestamp, *session.deviceSharedSecretKey));
        set(QVXHeader::timestamp, timestamp);
    }
    if (auto productName = facts.productName ? facts.productName() : std::nullopt)
        set(QVXHeader::deviceType, std::move(*productName));
    if (auto deviceID = session.deviceIDInEffect())
        set(QVXHeader::deviceID, std::move(*deviceID));
    if (auto storeNumber = session.storeNumberInEffect())
        set(QVXHeader::storeNumber, std::move(*storeNumber));
    set(QVXHeader::sandbox, "false");
    if (mode == foundation::network::RequestMode::requiresAuth && session.qvxAuthToken)
        set(QVXHeader::qvxToken, *session.qvxAuthToken);
    return headers;
}

std::optional<vitrane::core::URLCache> QVXEndpointAdapter::urlCache() const
{
    const std::lock_guard lock(cacheMutex_);
    return urlCache_;
}

void QVXEndpointAdapter::setUrlCache(std::optional<vitrane::core::URLCache> cache)
{
    const std::lock_guard lock(cacheMutex_);
    urlCache_ = std::move(cache);
}

} // namespace vitrane::app
