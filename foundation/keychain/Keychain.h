#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/core/Result.h"

namespace platform {
class SecretStore;
}

namespace foundation {

// When a keychain item may be read (kept with the item).
enum class TolvarKeychainAccessOptions {
    accessibleWhenUnlocked,
    accessibleWhenUnlockedThisDeviceOnly,
    accessibleAfterFirstUnlock,
    accessibleAfterFirstUnlockThisDeviceOnly,
    accessibleWhenPasscodeSetThisDeviceOnly,
};

class KeychainError {
public:
    enum class Code { genericError, noPassword, unexpectedPasswordData, invalidPassword };

    static KeychainError genericError(std::string message, std::optional<std::int32_t> status = std::nullopt);
    static KeychainError noPassword() { return KeychainError(Code::noPassword); }
    static KeychainError unexpectedPasswordData() { return KeychainError(Code::unexpectedPasswordData); }
    static KeychainError invalidPassword() { return KeychainError(Code::invalidPassword); }

    Code code() const { return code_; }
    // The readable description; never contains a secret.
    std::string description() const;
    // The store's status behind a genericError, when it came from one.
    std::optional<std::int32_t> status() const { return status_; }
    // True when the item simply does not exist (status -25300): callers that
    // must tell "no secret" from "could not read the secret" ask this.
    bool isItemNotFound() const;

    bool operator==(const KeychainError&) const = default;

private:
    explicit KeychainError(Code code)
        : code_(code)
    {
    }
    Code code_;
    std::string message_;
    std::optional<std::int32_t> status_;
};

// Secret text items (passwords) of one service and, optionally, one access
// group, in the program's secret store. Keeps no state besides its fields;
// every operation is a synchronous call into the store, from any thread.
class Keychain {
public:
    using Done = Result<std::monostate, KeychainError>;

    // The store defaults to the program's shared secret store.
    Keychain(std::string service, std::optional<std::string> accessGroup = std::nullopt,
        std::shared_ptr<platform::SecretStore> store = nullptr);
    virtual ~Keychain();

    const std::string& service() const { return service_; }
    const std::optional<std::string>& accessGroup() const { return accessGroup_; }

    // A missing item is a genericError whose message ends " Error code: -25300".
    virtual Result<std::string, KeychainError> readPassword(const std::optional<std::string>& account) const;
    // Adds the item, or replaces its data when it exists.
    virtual Done savePassword(const std::string& password, const std::optional<std::string>& account,
        std::optional<TolvarKeychainAccessOptions> accessibility = std::nullopt);
    // Deleting an item that does not exist succeeds.
    virtual Done deletePassword(const std::optional<std::string>& account);
    virtual Done deleteAllPasswords();

    // The stored text; nothing only when the item does not exist. Any other
    // failure (an unreadable store, data that is not text) is an error, so a
    // caller never takes a read failure for "no secret".
    Result<std::optional<std::string>, KeychainError> readPasswordIfPresent(
        const std::optional<std::string>& account) const;

    // The message of a store status: its text (or "Unhandled Error"), then
    // " Error code: " and the status.
    static std::string statusMessage(std::int32_t status);

private:
    std::string service_;
    std::optional<std::string> accessGroup_;
    std::shared_ptr<platform::SecretStore> store_;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

} // namespace foundation
