#include "tamselkit/TMKKeychain.h"

#include "platform/identity/AppIdentity.h"
#include "platform/secrets/SecretStore.h"
#include "platform/support/UTF8.h"
#include "tamselkit/TMKLogger.h"

namespace tamselkit {
namespace {

using platform::SecretStatus;

constexpr std::int64_t kErrorSeverity = 5;

// The result of a plain operation: nothing on success, else why not.
using Failure = std::optional<KeychainError>;

bool fail(const KeychainError& failure, Error* error)
{
    if (error) {
        *error = failure.toError();
    }
    return false;
}

platform::SecretQuery query(const std::string& service, const std::string& account)
{
    return platform::SecretQuery{service, account, std::nullopt, std::nullopt};
}

KeychainError statusError(SecretStatus status)
{
    return KeychainError(KeychainError::Kind::genericError, static_cast<std::int32_t>(status));
}

// The read steps, shared by read and save.
std::optional<std::string> read(const std::string& service, const std::string& account, Failure& failure)
{
    platform::SecretData data;
    const SecretStatus status = platform::SecretStore::shared()->find(query(service, account), &data);
    if (status == SecretStatus::itemNotFound) {
        failure = KeychainError(KeychainError::Kind::noPassword);
        return std::nullopt;
    }
    if (status != SecretStatus::success) {
        failure = statusError(status);
        return std::nullopt;
    }
    std::string text(data.begin(), data.end());
    if (!platform::isValidUTF8(text)) {
        failure = KeychainError(KeychainError::Kind::unexpectedPasswordData);
        return std::nullopt;
    }
    return text;
}

Failure save(const std::string& service, const std::string& account, const std::string& password)
{
    // No lossy conversion: text that is not UTF-8 is refused.
    if (!platform::isValidUTF8(password)) {
        return KeychainError(KeychainError::Kind::invalidPassword);
    }
    const platform::SecretData data(password.begin(), password.end());
    Failure failure;
    read(service, account, failure);
    auto item = query(service, account);
    item.accessibility = platform::SecretAccessibility::afterFirstUnlock;
    SecretStatus status;
    if (!failure) {
        status = platform::SecretStore::shared()->update(item, data);
    } else if (failure->kind() == KeychainError::Kind::noPassword) {
        status = platform::SecretStore::shared()->add(item, data);
    } else {
        return failure; // an item whose data is not text is never overwritten
    }
    return status == SecretStatus::success ? Failure() : statusError(status);
}

Failure remove(const std::string& service, const std::string& account)
{
    const SecretStatus status = platform::SecretStore::shared()->remove(query(service, account));
    return status == SecretStatus::success || status == SecretStatus::itemNotFound ? Failure() : statusError(status);
}

void report(const std::string& message, const char* function, int line)
{
    Tamsel::logWithLevel(kErrorSeverity, message, function, __FILE__, line);
}

} // namespace

KeychainError::KeychainError(Kind kind, std::int32_t status)
    : kind_(kind)
    , status_(kind == Kind::genericError ? status : 0)
{
}

std::string KeychainError::description() const
{
    switch (kind_) {
    case Kind::genericError:
        return "Unhandled error. Error code: " + std::to_string(status_) + ".";
    case Kind::noPassword:
        return "No password found in the Keychain.";
    case Kind::unexpectedPasswordData:
        return "Unable to parse password data from the Keychain. Expected String but was something else.";
    case Kind::invalidPassword:
        return "Invalid password. Expecting a valid UTF-8 String.";
    }
    return "";
}

std::string KeychainError::rendering() const
{
    switch (kind_) {
    case Kind::genericError:
        return "genericError(status: " + std::to_string(status_) + ")";
    case Kind::noPassword:
        return "noPassword";
    case Kind::unexpectedPasswordData:
        return "unexpectedPasswordData";
    case Kind::invalidPassword:
        return "invalidPassword";
    }
    return "";
}

Error KeychainError::toError() const
{
    return Error{domain, static_cast<std::int64_t>(kind_), description(), rendering()};
}

std::optional<std::string> TMKKeychain::readPassword(
    const std::string& service, const std::string& account, Error* error)
{
    Failure failure;
    auto password = read(service, account, failure);
    if (failure) {
        fail(*failure, error);
    }
    return password;
}

bool TMKKeychain::savePassword(
    const std::string& service, const std::string& account, const std::string& password, Error* error)
{
    auto failure = save(service, account, password);
    return failure ? fail(*failure, error) : true;
}

bool TMKKeychain::removePassword(const std::string& service, const std::string& account, Error* error)
{
    auto failure = remove(service, account);
    return failure ? fail(*failure, error) : true;
}

void TMKKeychain::safeSavePassword(const std::optional<std::string>& password, const std::string& key)
{
    const std::string service = platform::AppIdentity::current().bundleIdentifier;
    const std::string account = service + "." + key;
    if (service.empty()) {
        report("Failed to " + std::string(password ? "set" : "remove") + " keychain value of '" + key
                + "': no bundle identifier",
            "safeSavePassword(_:forKey:)", __LINE__);
        return;
    }
    if (password) {
        if (auto failure = save(service, account, *password)) {
            // Never the password itself: log sinks keep what they are given.
            report("Failed to set keychain value of '" + key + "': " + failure->rendering(),
                "safeSavePassword(_:forKey:)", __LINE__);
        }
    } else if (auto failure = remove(service, account)) {
        report("Failed to remove keychain value of '" + key + "': " + failure->rendering(),
            "safeSavePassword(_:forKey:)", __LINE__);
    }
}

std::optional<std::string> TMKKeychain::safeReadPassword(const std::string& key)
{
    const std::string service = platform::AppIdentity::current().bundleIdentifier;
    if (service.empty()) {
        report("Failed to get keychain value of '" + key + "': no bundle identifier", "safeReadPassword(_:)", __LINE__);
        return std::nullopt;
    }
    Failure failure;
    auto password = read(service, service + "." + key, failure);
    if (failure) {
        report(
            "Failed to get keychain value of '" + key + "': " + failure->rendering(), "safeReadPassword(_:)", __LINE__);
    }
    return password;
}

} // namespace tamselkit
