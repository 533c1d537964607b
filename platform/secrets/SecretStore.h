#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Outcome codes of the secret store, numbered as the keychain interface the
// rest of the system was written against expects.
enum class SecretStatus : std::int32_t {
    success = 0,
    ioError = -36,
    parameterError = -50,
    notAvailable = -25291,
    authorizationFailed = -25293,
    duplicateItem = -25299,
    itemNotFound = -25300,
    interactionNotAllowed = -25308,
    decodeError = -26275,
};

// The readable text for a status, or nothing for a status this store does not know.
std::optional<std::string> secretStatusMessage(std::int32_t status);

// When an item may be read. Kept with the item; on this platform the store
// is readable whenever the user session is, so it does not restrict reads,
// and it is not a search criterion (an item saved with one option is found by
// a query with another).
enum class SecretAccessibility {
    whenUnlocked,
    whenUnlockedThisDeviceOnly,
    afterFirstUnlock,
    afterFirstUnlockThisDeviceOnly,
    whenPasscodeSetThisDeviceOnly,
};

using SecretData = std::vector<std::uint8_t>;

// Addresses generic-password items. An absent account matches every account
// of the service (an item added without one has the empty account); an absent
// access group means the default group (the empty group).
struct SecretQuery {
    std::string service;
    std::optional<std::string> account;
    std::optional<std::string> accessGroup;
    std::optional<SecretAccessibility> accessibility; // recorded by add()
};

// A store of generic-password items. Implementations keep secrets out of every
// text they produce and are safe to call from any thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual std::string backendName() const = 0;

    // The first matching item (by account name); `data` may be null for an
    // existence check. itemNotFound only when nothing matches for certain: an
    // item that cannot be read gives another status.
    virtual SecretStatus find(const SecretQuery& query, SecretData* data) = 0;
    // duplicateItem when an item with that service, account and group exists.
    virtual SecretStatus add(const SecretQuery& query, const SecretData& data) = 0;
    // Replaces the data of every matching item; itemNotFound when none.
    virtual SecretStatus update(const SecretQuery& query, const SecretData& data) = 0;
    // Deletes every matching item; itemNotFound when none.
    virtual SecretStatus remove(const SecretQuery& query) = 0;

    // Items as files in a folder of their own (0700), one file per item
    // (0600), each replaced atomically.
    static std::shared_ptr<SecretStore> makeFileStore(std::filesystem::path folder);
    // The desktop's Secret Service (session bus), or null when none answers
    // with an unlocked default collection.
    static std::shared_ptr<SecretStore> makeSecretServiceStore();
    // The Secret Service when available, else the file store in the folder.
    static std::shared_ptr<SecretStore> makeDefault(std::filesystem::path fileFolder);

    // $XDG_DATA_HOME/vitrane/secrets (or ~/.local/share/vitrane/secrets).
    static std::filesystem::path defaultFileFolder();

    // The store the program uses, chosen by makeDefault() on first use
    // unless set before.
    static std::shared_ptr<SecretStore> shared();
    static void setShared(std::shared_ptr<SecretStore> store);

protected:
    // Service, account and access group are texts: bytes that are not UTF-8
    // could not be stored and read back (nor sent to the Secret Service), so
    // every operation refuses them with parameterError.
    static bool isTextQuery(const SecretQuery& query);
};

} // namespace platform
