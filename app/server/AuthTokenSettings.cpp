#include "app/server/AuthTokenSettings.h"

#include <chrono>

#include "app/configuration/Configuration.h"
#include "foundation/coding/Coding.h"
#include "foundation/coding/RecordCoding.h"
#include "foundation/keychain/Keychain.h"
#include "platform/identity/AppIdentity.h"
#include "platform/secrets/SecretStore.h"
#include "platform/time/Clock.h"

namespace vitrane::app {

namespace {

bool presentText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

foundation::Keychain credentialsKeychain(std::shared_ptr<platform::SecretStore> store)
{
    return foundation::Keychain(platform::AppIdentity::current().bundleIdentifier, std::nullopt,
        store ? std::move(store) : platform::SecretStore::shared());
}

} // namespace

const foundation::coding::RecordCoding<AuthTokenSettings>& AuthTokenSettings::coding()
{
    using namespace foundation::coding;
    using A = AuthTokenSettings;
    static const RecordCoding<A> table(optional("qvxAuthToken", &A::qvxAuthToken),
        optional("deviceSharedSecretKey", &A::deviceSharedSecretKey), optional("deviceID", &A::deviceID),
        optional("environment", &A::environment), required("time", &A::time));
    return table;
}

bool AuthTokenSettings::isValid(EnvironmentType current) const
{
    if (!presentText(qvxAuthToken) || !presentText(deviceSharedSecretKey) || !presentText(deviceID)
        || !presentText(environment))
        return false;
    if (*environment != foundation::rawValue(current))
        return false;
    const std::chrono::duration<double> now = platform::Clock::current().now().time_since_epoch();
    return time + validityInterval > now.count();
}

std::optional<std::string> AuthTokenSettings::encoded() const
{
    auto text = foundation::coding::encode(*this, {.prettyPrinted = true, .sortedKeys = true});
    if (text.isFailure())
        return std::nullopt;
    return std::move(text).value();
}

std::optional<AuthTokenSettings> AuthTokenSettings::decoded(std::string_view text)
{
    return foundation::coding::decode<AuthTokenSettings>(text).successValue();
}

bool saveAuthTokenSettings(const AuthTokenSettings& settings, std::shared_ptr<platform::SecretStore> store)
{
    const auto text = settings.encoded();
    if (!text)
        return false;
    auto keychain = credentialsKeychain(std::move(store));
    return keychain.savePassword(*text, std::string(AuthTokenSettings::storageKey)).isSuccess();
}

std::optional<AuthTokenSettings> loadAuthTokenSettings(std::shared_ptr<platform::SecretStore> store)
{
    const auto keychain = credentialsKeychain(std::move(store));
    const auto text = keychain.readPassword(std::string(AuthTokenSettings::storageKey));
    if (text.isFailure())
        return std::nullopt;
    return AuthTokenSettings::decoded(text.value());
}

} // namespace vitrane::app
