#include "app/session/DeviceSecretStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include <boost/json.hpp>

#include "app/folders/AppFolder.h"
#include "foundation/keychain/Keychain.h"
#include "foundation/logging/Log.h"
#include "platform/identity/AppIdentity.h"
#include "platform/secrets/SecretStore.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/JSONParsing.h"
#include "platform/support/UTF8.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Level;
using foundation::logging::Log;

namespace {

void logForced(Level level, std::string message)
{
    Log::log(level, *Log::logManager(), Log::name(), true, message);
}

} // namespace

DeviceSecretStorage::DeviceSecretStorage()
    : DeviceSecretStorage([] { return vitraneURL(AppFolder::packages); }, nullptr)
{
}

DeviceSecretStorage::DeviceSecretStorage(
    std::function<fs::path()> packagesFolder, std::shared_ptr<platform::SecretStore> legacyStore)
    : packagesFolder_(std::move(packagesFolder))
    , legacyStore_(std::move(legacyStore))
{
}

fs::path DeviceSecretStorage::filePath() const
{
    return packagesFolder_() / fileName;
}

std::optional<std::string> DeviceSecretStorage::deviceSharedSecretKey()
{
    if (cached_)
        return cached_;
    if (auto secret = readFile()) {
        cached_ = std::move(secret);
        logForced(Level::info, "Device shared secret loaded from disk");
        return cached_;
    }
    if (auto secret = readLegacyItem()) {
        cached_ = std::move(secret);
        logForced(Level::info, "Device shared secret loaded from Keychain");
        return cached_;
    }
    return std::nullopt;
}

void DeviceSecretStorage::setDeviceSharedSecretKey(std::optional<std::string> secret)
{
    cached_ = secret;
    const auto path = filePath();
    if (!secret) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return;
    }
    // Text that is not UTF-8 would be written as a file that never reads back.
    if (!platform::isValidUTF8(*secret)) {
        logForced(Level::error, "Could not save device shared secret: the secret is not UTF-8 text");
        return;
    }
    const auto bytes = boost::json::serialize(boost::json::string(*secret));
    std::error_code error;
    // The packages folder is made by whichever part writes into it first.
    fs::create_directories(path.parent_path(), error);
    if (!error)
        error = platform::writeFileAtomically(path, bytes, platform::AtomicFileOptions{0600, true});
    if (error) {
        logForced(Level::error, "Could not save device shared secret: " + error.message());
        return;
    }
    logForced(Level::info, "Device shared secret saved to disk");
}

std::optional<std::string> DeviceSecretStorage::readFile() const
{
    const auto path = filePath();
    // As the secret store reads its files: never through a link (someone else's file planted
    // under the name), only a regular file of this user, closed again when someone widened it.
    auto file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (!file)
        return std::nullopt;
    struct stat status { };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || static_cast<std::uintmax_t>(status.st_size) > maxFileBytes)
        return std::nullopt;
    if ((status.st_mode & 077) != 0)
        ::fchmod(file.get(), 0600);
    std::string bytes;
    if (file.readAll(bytes) != 0 || bytes.size() > maxFileBytes)
        return std::nullopt;
    boost::json::error_code error;
    auto value = platform::parseJSON(bytes, error, {}, 1);
    if (error || !value.is_string())
        return std::nullopt;
    return std::string(value.get_string());
}

std::optional<std::string> secretStoreWarning(const platform::SecretStore& store, const fs::path& fileFolder)
{
    if (store.backendName() == "secret-service")
        return std::nullopt;
    return "No unlocked Secret Service: secrets are kept as files (Base64, mode 600) in " + fileFolder.string()
        + ", readable by every program of this user";
}

void logWhereSecretsAreKept()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const auto warning
            = secretStoreWarning(*platform::SecretStore::shared(), platform::SecretStore::defaultFileFolder()))
            logForced(Level::warning, *warning);
    });
}

std::optional<std::string> DeviceSecretStorage::readLegacyItem() const
{
    const auto bundle = platform::AppIdentity::current().bundleIdentifier;
    const foundation::Keychain keychain(bundle, std::nullopt, legacyStore_);
    auto secret = keychain.readPassword(bundle + "." + std::string(legacyAccountSuffix));
    if (!secret.isSuccess())
        return std::nullopt;
    return secret.value();
}

} // namespace vitrane::app
