#include "platform/secrets/SecretStore.h"

#include <glib.h>

#include <mutex>

#include "platform/support/NoDestructor.h"
#include "platform/support/UTF8.h"

namespace platform {

std::optional<std::string> secretStatusMessage(std::int32_t status)
{
    switch (static_cast<SecretStatus>(status)) {
    case SecretStatus::success:
        return "No error.";
    case SecretStatus::ioError:
        return "An input/output error occurred while using the secret store.";
    case SecretStatus::parameterError:
        return "One or more parameters passed to a function were not valid.";
    case SecretStatus::notAvailable:
        return "No secret store is available.";
    case SecretStatus::authorizationFailed:
        return "The user name or passphrase you entered is not correct.";
    case SecretStatus::duplicateItem:
        return "The specified item already exists in the keychain.";
    case SecretStatus::itemNotFound:
        return "The specified item could not be found in the keychain.";
    case SecretStatus::interactionNotAllowed:
        return "User interaction is not allowed.";
    case SecretStatus::decodeError:
        return "Unable to decode the provided data.";
    }
    return std::nullopt;
}

bool SecretStore::isTextQuery(const SecretQuery& query)
{
    return isValidUTF8(query.service) && isValidUTF8(query.account.value_or(""))
        && isValidUTF8(query.accessGroup.value_or(""));
}

std::shared_ptr<SecretStore> SecretStore::makeDefault(std::filesystem::path fileFolder)
{
    if (auto service = makeSecretServiceStore()) {
        return service;
    }
    return makeFileStore(std::move(fileFolder));
}

std::filesystem::path SecretStore::defaultFileFolder()
{
    return std::filesystem::path(g_get_user_data_dir()) / "vitrane" / "secrets";
}

namespace {
struct SharedStore {
    std::mutex mutex;
    std::shared_ptr<SecretStore> store;
};
SharedStore& sharedStore()
{
    static NoDestructor<SharedStore> instance;
    return *instance;
}
} // namespace

std::shared_ptr<SecretStore> SecretStore::shared()
{
    auto& holder = sharedStore();
    std::lock_guard lock(holder.mutex);
    if (!holder.store) {
        holder.store = makeDefault(defaultFileFolder());
    }
    return holder.store;
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store)
{
    auto& holder = sharedStore();
    std::lock_guard lock(holder.mutex);
    holder.store = std::move(store);
}

} // namespace platform
