#include "foundation/keychain/Keychain.h"

#include <string.h>

#include "platform/secrets/SecretStore.h"

namespace foundation {
namespace {

constexpr std::int32_t kItemNotFound = static_cast<std::int32_t>(platform::SecretStatus::itemNotFound);

platform::SecretAccessibility toAccessibility(TolvarKeychainAccessOptions option)
{
    switch (option) {
    case TolvarKeychainAccessOptions::accessibleWhenUnlocked:
        return platform::SecretAccessibility::whenUnlocked;
    case TolvarKeychainAccessOptions::accessibleWhenUnlockedThisDeviceOnly:
        return platform::SecretAccessibility::whenUnlockedThisDeviceOnly;
    case TolvarKeychainAccessOptions::accessibleAfterFirstUnlock:
        return platform::SecretAccessibility::afterFirstUnlock;
    case TolvarKeychainAccessOptions::accessibleAfterFirstUnlockThisDeviceOnly:
        return platform::SecretAccessibility::afterFirstUnlockThisDeviceOnly;
    case TolvarKeychainAccessOptions::accessibleWhenPasscodeSetThisDeviceOnly:
        return platform::SecretAccessibility::whenPasscodeSetThisDeviceOnly;
    }
    return platform::SecretAccessibility::whenUnlocked;
}

KeychainError statusError(platform::SecretStatus status)
{
    auto code = static_cast<std::int32_t>(status);
    return KeychainError::genericError(Keychain::statusMessage(code), code);
}

// Clears a copy of secret bytes before its memory goes back.
struct WipedData {
    platform::SecretData bytes;
    ~WipedData()
    {
        if (!bytes.empty()) {
            explicit_bzero(bytes.data(), bytes.size());
        }
    }
};

} // namespace

KeychainError KeychainError::genericError(std::string message, std::optional<std::int32_t> status)
{
    KeychainError error(Code::genericError);
    error.message_ = std::move(message);
    error.status_ = status;
    return error;
}

std::string KeychainError::description() const
{
    switch (code_) {
    case Code::genericError:
        return message_;
    case Code::noPassword:
        return "No password found in the Keychain.";
    case Code::unexpectedPasswordData:
        return "Unable to parse password data from the Keychain. Expected String but was something else.";
    case Code::invalidPassword:
        return "Invalid password. Expecting a valid UTF-8 String.";
    }
    return message_;
}

bool KeychainError::isItemNotFound() const
{
    return code_ == Code::genericError && status_ == kItemNotFound;
}

Keychain::Keychain(
    std::string service, std::optional<std::string> accessGroup, std::shared_ptr<platform::SecretStore> store)
    : service_(std::move(service))
    , accessGroup_(std::move(accessGroup))
    , store_(store ? std::move(store) : platform::SecretStore::shared())
{
}

Keychain::~Keychain() = default;

std::string Keychain::statusMessage(std::int32_t status)
{
    return platform::secretStatusMessage(status).value_or("Unhandled Error") + " Error code: " + std::to_string(status);
}

Result<std::string, KeychainError> Keychain::readPassword(const std::optional<std::string>& account) const
{
    // Reads and deletes always query with the default accessibility.
    platform::SecretQuery query{service_, account, accessGroup_, platform::SecretAccessibility::whenUnlocked};
    WipedData data;
    auto status = store_->find(query, &data.bytes);
    if (status != platform::SecretStatus::success) {
        return Result<std::string, KeychainError>::failure(statusError(status));
    }
    std::string text(data.bytes.begin(), data.bytes.end());
    if (!isValidUtf8(text)) {
        explicit_bzero(text.data(), text.size());
        return Result<std::string, KeychainError>::failure(KeychainError::unexpectedPasswordData());
    }
    return Result<std::string, KeychainError>::success(std::move(text));
}

Keychain::Done Keychain::savePassword(const std::string& password, const std::optional<std::string>& account,
    std::optional<TolvarKeychainAccessOptions> accessibility)
{
    if (!isValidUtf8(password)) {
        return Done::failure(KeychainError::invalidPassword());
    }
    WipedData data{platform::SecretData(password.begin(), password.end())};
    platform::SecretQuery query{service_, account, accessGroup_,
        toAccessibility(accessibility.value_or(TolvarKeychainAccessOptions::accessibleWhenUnlocked))};
    auto status = store_->find(query, nullptr);
    if (status == platform::SecretStatus::itemNotFound) {
        status = store_->add(query, data.bytes);
    } else if (status == platform::SecretStatus::success) {
        status = store_->update(query, data.bytes);
    }
    if (status != platform::SecretStatus::success) {
        return Done::failure(statusError(status));
    }
    return Done::success({});
}

Keychain::Done Keychain::deletePassword(const std::optional<std::string>& account)
{
    platform::SecretQuery query{service_, account, accessGroup_, platform::SecretAccessibility::whenUnlocked};
    auto status = store_->remove(query);
    if (status != platform::SecretStatus::success && status != platform::SecretStatus::itemNotFound) {
        return Done::failure(statusError(status));
    }
    return Done::success({});
}

Keychain::Done Keychain::deleteAllPasswords()
{
    return deletePassword(std::nullopt);
}

Result<std::optional<std::string>, KeychainError> Keychain::readPasswordIfPresent(
    const std::optional<std::string>& account) const
{
    using R = Result<std::optional<std::string>, KeychainError>;
    auto result = readPassword(account);
    if (result.isSuccess()) {
        return R::success(std::move(result).value());
    }
    if (result.error().isItemNotFound()) {
        return R::success(std::nullopt);
    }
    return R::failure(result.error());
}

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            codePoint = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            codePoint = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            codePoint = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < minimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace foundation
