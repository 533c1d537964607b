#include "app/server/AuthorizationManager.h"

#include <cassert>
#include <string>

#include "app/configuration/Configuration.h"
#include "app/server/AuthTokenSettings.h"
#include "app/server/DeviceEndpoints.h"
#include "app/session/Session.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/QVXHeader.h"
#include "content/sealing/EncryptionKey.h"
#include "foundation/coding/RecordCoding.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/location/Location.h"
#include "platform/time/Clock.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::logging::Log;

namespace {

void sendAuthorizationError(std::string text)
{
    vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, std::move(text));
}

} // namespace

const foundation::coding::RecordCoding<DeviceDetailResponse>& DeviceDetailResponse::coding()
{
    using namespace foundation::coding;
    using D = DeviceDetailResponse;
    static const RecordCoding<D> table(
        required("deviceID", &D::deviceID), required("deviceSharedSecretKey", &D::deviceSharedSecretKey));
    return table;
}

const foundation::coding::RecordCoding<QVXAuthenticationResponse>& QVXAuthenticationResponse::coding()
{
    using namespace foundation::coding;
    using R = QVXAuthenticationResponse;
    static const RecordCoding<R> table(required("qvxToken", &R::qvxToken), required("flags", &R::flags),
        optional("configuredCountry", &R::configuredCountry), optional("configuredStore", &R::configuredStore),
        required("deviceDetail", &R::deviceDetail), optional("encryptionKey", &R::encryptionKey));
    return table;
}

AuthorizationManager::AuthorizationManager(Collaborators collaborators)
    : collaborators_(std::make_shared<const Collaborators>(std::move(collaborators)))
{
}

std::string AuthorizationManager::failureText(const foundation::network::TolvarNetworkError& error)
{
    std::string text = "error: TXN ID: ";
    if (const auto& response = error.response(); response && response->request()) {
        if (auto id = response->request()->value(vitrane::core::QVXHeader::transactionID))
            text += *id;
    }
    return text;
}

void AuthorizationManager::authorize(Completion completion)
{
    assert(platform::DispatchQueue::isMainThread());
    const auto& collaborators = *collaborators_;
    const auto& session = collaborators.session;
    const auto fail = [&completion](const char* why) {
        // Nothing can be sent; the log says why, and the caller still hears, on the main queue as always.
        Log::error(std::string("The device cannot ask for authorisation: ") + why);
        platform::DispatchQueue::main().async([completion = std::move(completion)] {
            completion(
                foundation::Result<std::monostate, AuthorizationError>::failure(QVAError(QVAError::Kind::unknown)));
        });
    };
    if (!session || !collaborators.requestManager)
        return fail("it has no session to send it in");
    if (!session->authServiceTicket)
        return fail("no staff member has signed on (no service ticket)");
    const auto serialNumber
        = collaborators.deviceFacts.serialNumber ? collaborators.deviceFacts.serialNumber() : std::nullopt;
    if (!serialNumber)
        return fail("the computer states no serial number, and its deployment folder gives none (\"serial-number\")");

    const auto location = collaborators.currentLocation ? collaborators.currentLocation() : std::nullopt;
    const auto endpoint = endpoints::authenticate(endpoints::AuthenticateBody::current(
        *session->authServiceTicket, *serialNumber, collaborators.deviceFacts, location));
    using Decoded = vitrane::core::NetworkRequestManager::DecodedResult<QVXAuthenticationResponse>;
    collaborators.requestManager->request<QVXAuthenticationResponse>(endpoint, platform::DispatchQueue::main(),
        foundation::network::ProgressBlock(),
        std::function<void(Decoded)>([shared = collaborators_, completion = std::move(completion)](Decoded result) {
            if (result.isFailure()) {
                sendAuthorizationError(failureText(result.error()));
                completion(foundation::Result<std::monostate, AuthorizationError>::failure(result.error()));
                return;
            }
            apply(*shared, result.value());
            completion(foundation::Result<std::monostate, AuthorizationError>::success({}));
        }));
}

void AuthorizationManager::apply(const Collaborators& collaborators, const QVXAuthenticationResponse& response)
{
    auto& session = *collaborators.session;
    session.qvxAuthToken = response.qvxToken;
    session.setDeviceSharedSecretKey(response.deviceDetail.deviceSharedSecretKey);
    session.setDeviceID(std::to_string(response.deviceDetail.deviceID));
    if (response.encryptionKey) {
        auto key = vitrane::core::EncryptionKey::make(*response.encryptionKey);
        if (key.isSuccess())
            session.setEncryptionKey(std::move(key).value());
        else
            // A key nobody else holds would seal values for good: the previous key stays.
            sendAuthorizationError("Invalid encryptionKey in authentication response");
    }
    if (response.configuredCountry)
        session.selectedCountry = *response.configuredCountry;
    if (response.configuredStore)
        session.selectedStore = *response.configuredStore;
    if (collaborators.isBuilderPreview && collaborators.isBuilderPreview())
        saveCredentials(collaborators);
}

void AuthorizationManager::saveCredentials(const Collaborators& collaborators)
{
    auto& session = *collaborators.session;
    AuthTokenSettings settings;
    settings.qvxAuthToken = session.qvxAuthToken.get();
    settings.deviceSharedSecretKey = session.deviceSharedSecretKey();
    settings.deviceID = session.deviceID();
    if (collaborators.environment)
        settings.environment = std::string(foundation::rawValue(collaborators.environment()));
    const std::chrono::duration<double> now = platform::Clock::current().now().time_since_epoch();
    settings.time = now.count();
    if (!saveAuthTokenSettings(settings, collaborators.secretStore))
        sendAuthorizationError("Error saving AuthTokenSettings: the secret store did not keep them");
}

} // namespace vitrane::app
