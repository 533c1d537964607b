#include "app/server/KeyloomBrimholdManager.h"

#include <algorithm>
#include <cassert>

#include "app/configuration/Configuration.h"
#include "app/server/QVXEndpointAdapter.h"
#include "foundation/extensions/Base64.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/UTF8.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

using foundation::logging::Log;

namespace {

void sendSignOnError(std::string text)
{
    vitrane::ui::SystemEventManager::shared()->send(vitrane::ui::SystemEventType::error, std::move(text));
}

} // namespace

KeyloomBrimholdConfig KeyloomBrimholdConfig::forEnvironment(EnvironmentType environment, bool allowCancellation)
{
    const bool production = environment == EnvironmentType::production;
    return KeyloomBrimholdConfig(
        std::stoi(applicationIdentifier()), signOnClientMessageAppID(production), production, allowCancellation);
}

KeyloomBrimholdManager::KeyloomBrimholdManager()
    : KeyloomBrimholdManager(Collaborators{})
{
}

KeyloomBrimholdManager::KeyloomBrimholdManager(Collaborators collaborators)
    : collaborators_(std::move(collaborators))
    , self_(std::make_shared<KeyloomBrimholdManager*>(this))
{
    if (!collaborators_.client)
        collaborators_.client = SignOnClient::makeDefault();
}

KeyloomBrimholdManager::~KeyloomBrimholdManager() = default;

std::string KeyloomBrimholdManager::decodeTicket(const std::string& ticket, int authType)
{
    if (authType != 0)
        return ticket;
    std::string decoded;
    if (!foundation::base64Decode(ticket, decoded) || !platform::isValidUTF8(decoded))
        return ticket;
    return decoded;
}

KeyloomBrimholdManager::AuthenticationResult KeyloomBrimholdManager::readResponse(const SignOnResponse& response)
{
    if (response.error) {
        const auto& error = *response.error;
        if (error.domain != signOnErrorDomain) {
            sendSignOnError("Keyloom login error: " + error.description);
            return AuthenticationError{foreignErrorCode, error};
        }
        if (error.code == signOnCancelledCode) {
            Log::info("Keyloom login cancelled");
            return AuthenticationError{signOnCancelledCode, error};
        }
        sendSignOnError("Keyloom login error: " + error.description);
        return AuthenticationError{error.code, error};
    }
    const std::string userName = response.userName.value_or(std::string(unknownUser));
    if (!response.serviceTicket) {
        // Without a ticket the device cannot authorise itself: a failure, not a session.
        const std::string text = "Could not get serviceTicket from authentication response";
        sendSignOnError(text);
        return AuthenticationError{foreignErrorCode, SignOnError{"KeyloomBrimholdManager", foreignErrorCode, text}};
    }
    auto ticket = decodeTicket(*response.serviceTicket, response.authType);
    Log::info("Keyloom login success for " + userName);
    return AuthenticationSession{std::move(ticket), userName};
}

void KeyloomBrimholdManager::authenticate(const KeyloomBrimholdConfig& config, Completion completion)
{
    assert(platform::DispatchQueue::isMainThread());
    waiting_.push_back(std::move(completion));
    if (*inFlight_) {
        // The later caller hears the outcome of the request under way.
        sendSignOnError("isAuthRequestInFlight is already true");
        return;
    }
    *inFlight_ = true;

    SignOnRequest request;
    request.environment = config.isProduction() ? 0 : 1;
    request.appID = config.appID();
    request.canUseFallbackAuth = true;
    // Automated runs sign the test service's test user on; never at the production service.
    if (!config.isProduction() && collaborators_.testUserName && collaborators_.userDefaults
        && collaborators_.userDefaults->boolForKey(std::string(isExecutingTestKey))) {
        if (auto testUser = collaborators_.testUserName(); testUser && !testUser->empty()) {
            request.useDelegatedIdentity = true;
            request.userName = std::move(testUser);
        }
    }
    request.fallbackAuthClientParameters.emplace(std::string(signOnClientMessageAppIDKey), config.clientMessageAppID());

    collaborators_.client->authenticate(request,
        [inFlight = inFlight_, weak = std::weak_ptr<KeyloomBrimholdManager*>(self_), config](SignOnResponse response) {
            if (!*inFlight) {
                sendSignOnError("HULO BUG!!! we've already completed");
                return;
            }
            auto result = readResponse(response);
            platform::DispatchQueue::main().async([weak, config, result = std::move(result)] {
                if (const auto self = weak.lock())
                    (*self)->deliver(result, config);
            });
        });
}

void KeyloomBrimholdManager::deliver(const AuthenticationResult& result, const KeyloomBrimholdConfig& config)
{
    *inFlight_ = false;
    auto completions = std::move(waiting_);
    waiting_.clear();
    if (const auto* session = std::get_if<AuthenticationSession>(&result)) {
        for (auto& completion : completions) {
            if (completion)
                completion(true, session->serviceTicket, session->userName);
        }
        return;
    }
    handleFailure(std::get<AuthenticationError>(result), config);
    // Every caller is answered: a failure that is shown, and a cancellation whether or not it
    // was allowed, both end the request.
    for (auto& completion : completions) {
        if (completion)
            completion(false, std::nullopt, std::nullopt);
    }
}

bool KeyloomBrimholdManager::handleFailure(const AuthenticationError& error, const KeyloomBrimholdConfig& config)
{
    const bool cancelled = error.code == signOnCancelledCode;
    if (!cancelled) {
        platform::DispatchQueue::main().async(
            [weak = std::weak_ptr<KeyloomBrimholdManager*>(self_), shown = error.error] {
                const auto self = weak.lock();
                if (self && (*self)->collaborators_.presentError)
                    (*self)->collaborators_.presentError(shown);
            });
    }
    return cancelled ? config.allowCancellation() : false;
}

void KeyloomBrimholdManager::logout(std::function<void()> completion)
{
    platform::DispatchQueue::main().async([completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

} // namespace vitrane::app
