#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/errors/QVAError.h"
#include "app/server/DeviceFacts.h"
#include "content/backend/Country.h"
#include "content/dataservices/Store.h"
#include "foundation/core/Result.h"
#include "foundation/network/TolvarNetworkError.h"

namespace platform {
class SecretStore;
struct Coordinate;
} // namespace platform
namespace vitrane::core {
class NetworkRequestManager;
}

namespace vitrane::app {

enum class EnvironmentType;
class Session;

// The device's identity in the authenticate answer.
struct DeviceDetailResponse {
    std::int64_t deviceID = 0;
    std::string deviceSharedSecretKey;

    bool operator==(const DeviceDetailResponse&) const = default;
    static const foundation::coding::RecordCoding<DeviceDetailResponse>& coding();
};

// The authenticate answer; other keys are ignored, a missing or mistyped required key fails.
struct QVXAuthenticationResponse {
    std::string qvxToken;
    // Must be present; the device uses none of them.
    std::vector<std::string> flags;
    std::optional<vitrane::core::Country> configuredCountry;
    std::optional<vitrane::core::Store> configuredStore;
    DeviceDetailResponse deviceDetail;
    // Base64 of the key that seals the package's text fields.
    std::optional<std::string> encryptionKey;

    static const foundation::coding::RecordCoding<QVXAuthenticationResponse>& coding();
};

// Why an authorisation failed: the request's error as the network layer gave it, or the
// application's (no ticket, no serial number).
using AuthorizationError = std::variant<foundation::network::TolvarNetworkError, QVAError>;

// Exchanges the staff sign-on ticket and the serial number for the server session: token, device
// identity, shared secret, sealing key and any store and country already chosen, all written into
// the session. Main thread only; the completion runs on the main queue, once per call.
class AuthorizationManager {
public:
    using Completion = std::function<void(foundation::Result<std::monostate, AuthorizationError>)>;

    struct Collaborators {
        std::shared_ptr<Session> session{};
        std::shared_ptr<vitrane::core::NetworkRequestManager> requestManager{};
        DeviceFacts deviceFacts = DeviceFacts::system();
        // The coordinates the request carries; none when nothing is known.
        std::function<std::optional<platform::Coordinate>()> currentLocation{};
        // Builder preview also saves the credentials; false when not given.
        std::function<bool()> isBuilderPreview{};
        // The environment the saved credentials belong to.
        std::function<EnvironmentType()> environment{};
        // Where the saved credentials go; the program's shared secret store when null.
        std::shared_ptr<platform::SecretStore> secretStore{};
    };

    explicit AuthorizationManager(Collaborators collaborators);

    void authorize(Completion completion);

    // "error: TXN ID: " and the transaction identifier of the request the error's response
    // answered; nothing after the prefix when there is none.
    static std::string failureText(const foundation::network::TolvarNetworkError& error);

private:
    static void apply(const Collaborators& collaborators, const QVXAuthenticationResponse& response);
    static void saveCredentials(const Collaborators& collaborators);

    // Shared with the requests under way, which may outlive the manager.
    std::shared_ptr<const Collaborators> collaborators_;
};

} // namespace vitrane::app
