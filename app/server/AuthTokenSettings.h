#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"

namespace platform {
class SecretStore;
}

namespace vitrane::app {

enum class EnvironmentType;

// The credentials kept in builder-preview mode, so that a relaunch within seven hours in the same
// environment skips the staff sign-on and the authorisation.
struct AuthTokenSettings {
    // How long saved credentials may be used, in seconds.
    static constexpr double validityInterval = 25200;
    // The item of the secret store that holds them.
    static constexpr std::string_view storageKey = "AuthTokenSettingsKey";

    std::optional<std::string> qvxAuthToken;
    std::optional<std::string> deviceSharedSecretKey;
    // Decimal text.
    std::optional<std::string> deviceID;
    // The environment's name ("QA", ..., "PROD").
    std::optional<std::string> environment;
    // When saved, in seconds since 1970.
    double time = 0;

    // All four texts present and not empty, saved for exactly this environment, and younger than
    // the validity interval on the platform clock.
    bool isValid(EnvironmentType environment) const;

    // The stored form: UTF-8 JSON, pretty printed with sorted keys.
    std::optional<std::string> encoded() const;
    static std::optional<AuthTokenSettings> decoded(std::string_view text);

    bool operator==(const AuthTokenSettings&) const = default;
    static const foundation::coding::RecordCoding<AuthTokenSettings>& coding();
};

// The stored credentials: the item "AuthTokenSettingsKey" of the secret store (the program's
// shared store when none is given), never a plain file. Saving reports whether it was stored.
bool saveAuthTokenSettings(const AuthTokenSettings& settings, std::shared_ptr<platform::SecretStore> store = nullptr);
// Nothing when there is no item or it does not decode.
std::optional<AuthTokenSettings> loadAuthTokenSettings(std::shared_ptr<platform::SecretStore> store = nullptr);

} // namespace vitrane::app
