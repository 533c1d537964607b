#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class SecretStore;
}

namespace vitrane::app {

// The device shared secret that the server hands out at authorisation and the session keeps:
// cached in memory, stored as one JSON string in ".shared-secret.txt" of the packages folder, and
// read (never written) from the secret-store item that older installations kept.
//
// The secret stays a file rather than a secret-store item: package installation carries the
// packages folder's files into the new folder and the store-demo daemon preserves that folder, so
// the device stays registered across both. The file is written whole, atomically, with mode 0600,
// and read only as a regular file of this user, never through a link.
//
// Used from one thread at a time (the main thread).
class DeviceSecretStorage {
public:
    static constexpr std::string_view fileName = ".shared-secret.txt";
    // The older installations' item: service = the bundle identifier, account = the bundle
    // identifier, "." and this.
    static constexpr std::string_view legacyAccountSuffix = "deviceSharedSecretKey";
    // A secret file larger than this is not read.
    static constexpr std::uintmax_t maxFileBytes = 64 * 1024;

    // The packages folder of the application folders and the program's secret store.
    DeviceSecretStorage();
    // The folder the file lies in (asked on every access) and the store of the older item (null:
    // the program's shared store).
    DeviceSecretStorage(
        std::function<std::filesystem::path()> packagesFolder, std::shared_ptr<platform::SecretStore> legacyStore);

    // The cached secret, else the file's, else the older item's; nothing (and nothing cached) when
    // none of them has one, so the next read tries again.
    std::optional<std::string> deviceSharedSecretKey();
    // Caches the value, then writes it to the file or, for nothing, removes the file. A failed
    // write is logged and the value stays in memory for this run.
    void setDeviceSharedSecretKey(std::optional<std::string> secret);

    std::filesystem::path filePath() const;

private:
    std::optional<std::string> readFile() const;
    std::optional<std::string> readLegacyItem() const;

    std::function<std::filesystem::path()> packagesFolder_;
    std::shared_ptr<platform::SecretStore> legacyStore_;
    std::optional<std::string> cached_;
};

// The warning a run logs when its secrets (tokens, keys) are not in the desktop's Secret Service
// but in the file store of `fileFolder` (no Secret Service, or none unlocked); none otherwise.
std::optional<std::string> secretStoreWarning(
    const platform::SecretStore& store, const std::filesystem::path& fileFolder);
// Logs that warning once per run, for the program's shared secret store.
void logWhereSecretsAreKept();

} // namespace vitrane::app
