// Items in the desktop's Secret Service (gnome-keyring, KWallet, ...) through
// libsecret, as items of our own schema with the attributes service, account
// and accessGroup. Nothing here prompts: a locked collection gives
// interactionNotAllowed instead of a dialog nobody can answer on a kiosk.
#include <libsecret/secret.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string.h>

#include "platform/secrets/SecretStore.h"
#include "platform/support/GLibPointers.h"

namespace platform {
namespace {

const SecretSchema* schema()
{
    static const SecretSchema definition = {
        "com.vastel.vitrane.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"accessGroup", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"accessibility", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &definition;
}

using Attributes = GHashTablePtr;

// Only the domain and code are looked at; libsecret's message text stays out of ours.
SecretStatus statusFor(const GError* error)
{
    if (!error) {
        return SecretStatus::ioError;
    }
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            return SecretStatus::interactionNotAllowed;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            return SecretStatus::itemNotFound;
        case SECRET_ERROR_ALREADY_EXISTS:
            return SecretStatus::duplicateItem;
        default:
            return SecretStatus::ioError;
        }
    }
    if (error->domain == G_DBUS_ERROR
        && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
            || error->code == G_DBUS_ERROR_SPAWN_FAILED || error->code == G_DBUS_ERROR_NO_SERVER)) {
        return SecretStatus::notAvailable;
    }
    return SecretStatus::ioError;
}

Attributes attributesFor(const SecretQuery& query, bool withAccessibility)
{
    Attributes attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    auto put = [&](const char* name, const std::string& value) {
        g_hash_table_insert(attributes.get(), g_strdup(name), g_strdup(value.c_str()));
    };
    put("service", query.service);
    if (query.account) {
        put("account", *query.account);
    }
    put("accessGroup", query.accessGroup.value_or(""));
    if (withAccessibility) {
        static const char* names[] = {"whenUnlocked", "whenUnlockedThisDeviceOnly", "afterFirstUnlock",
            "afterFirstUnlockThisDeviceOnly", "whenPasscodeSetThisDeviceOnly"};
        put("accessibility", names[static_cast<int>(query.accessibility.value_or(SecretAccessibility::whenUnlocked))]);
    }
    return attributes;
}

std::string accountOf(SecretItem* item)
{
    Attributes attributes(secret_item_get_attributes(item));
    const char* account
        = attributes ? static_cast<const char*>(g_hash_table_lookup(attributes.get(), "account")) : nullptr;
    return account ? account : "";
}

class SecretServiceStore final : public SecretStore {
public:
    explicit SecretServiceStore(SecretService* service)
        : service_(service)
    {
    }

    std::string backendName() const override { return "secret-service"; }

    SecretStatus find(const SecretQuery& query, SecretData* data) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        GObjectListPtr items;
        if (auto status = search(query, items); status != SecretStatus::success) {
            return status;
        }
        if (!items) {
            return SecretStatus::itemNotFound;
        }
        // The first by account name, as the file store answers.
        SecretItem* first = nullptr;
        std::string firstAccount;
        for (GList* node = items.get(); node; node = node->next) {
            auto* item = static_cast<SecretItem*>(node->data);
            std::string account = accountOf(item);
            if (!first || account < firstAccount) {
                first = item;
                firstAccount = account;
            }
        }
        if (!data) {
            return SecretStatus::success;
        }
        // Loaded now: items are shared objects whose cached secret may be stale.
        GErrorSlot error;
        if (!secret_item_load_secret_sync(first, nullptr, error.out())) {
            return statusFor(error.get());
        }
        SecretValue* value = secret_item_get_secret(first);
        if (!value) {
            return SecretStatus::interactionNotAllowed; // locked: the secret was not handed out
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        data->assign(
            reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + length);
        secret_value_unref(value);
        return SecretStatus::success;
    }

    SecretStatus add(const SecretQuery& query, const SecretData& data) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        SecretQuery exact = query;
        exact.account = query.account.value_or("");
        if (auto status = find(exact, nullptr); status != SecretStatus::itemNotFound) {
            return status == SecretStatus::success ? SecretStatus::duplicateItem : status;
        }
        auto attributes = attributesFor(exact, true);
        std::string label = query.service + (exact.account->empty() ? "" : " (" + *exact.account + ")");
        SecretValue* value = secret_value_new(
            reinterpret_cast<const gchar*>(data.data()), static_cast<gssize>(data.size()), "application/octet-stream");
        GErrorSlot error;
        gboolean stored = secret_service_store_sync(service_.get(), schema(), attributes.get(),
            SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, error.out());
        secret_value_unref(value);
        return stored ? SecretStatus::success : statusFor(error.get());
    }

    SecretStatus update(const SecretQuery& query, const SecretData& data) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        GObjectListPtr items;
        if (auto status = search(query, items); status != SecretStatus::success) {
            return status;
        }
        if (!items) {
            return SecretStatus::itemNotFound;
        }
        for (GList* node = items.get(); node; node = node->next) {
            SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(data.data()),
                static_cast<gssize>(data.size()), "application/octet-stream");
            GErrorSlot error;
            gboolean ok
                = secret_item_set_secret_sync(static_cast<SecretItem*>(node->data), value, nullptr, error.out());
            secret_value_unref(value);
            if (!ok) {
                return statusFor(error.get());
            }
        }
        return SecretStatus::success;
    }

    SecretStatus remove(const SecretQuery& query) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        GObjectListPtr items;
        if (auto status = search(query, items); status != SecretStatus::success) {
            return status;
        }
        if (!items) {
            return SecretStatus::itemNotFound;
        }
        for (GList* node = items.get(); node; node = node->next) {
            GErrorSlot error;
            if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, error.out())) {
                return statusFor(error.get());
            }
        }
        return SecretStatus::success;
    }

private:
    SecretStatus search(const SecretQuery& query, GObjectListPtr& items)
    {
        auto attributes = attributesFor(query, false);
        GErrorSlot error;
        items.reset(secret_service_search_sync(
            service_.get(), schema(), attributes.get(), SECRET_SEARCH_ALL, nullptr, error.out()));
        if (error) {
            return statusFor(error.get());
        }
        return SecretStatus::success;
    }

    GObjectPtr<SecretService> service_;
};

// A session bus is there to ask (without it GIO would try to start one).
bool sessionBusAvailable()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(g_get_user_runtime_dir()) / "bus", ec);
}

} // namespace

std::shared_ptr<SecretStore> SecretStore::makeSecretServiceStore()
{
    if (!sessionBusAvailable()) {
        return nullptr;
    }
    GErrorSlot error;
    GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    if (!service) {
        return nullptr;
    }
    // Items go to the default collection; without one that is unlocked, every
    // store would need a prompt.
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    if (!collection || secret_collection_get_locked(collection.get())) {
        return nullptr;
    }
    // The encrypted session secrets travel in is opened only for a collection that is used: its
    // key exchange is most of the cost of asking.
    if (!secret_service_ensure_session_sync(service.get(), nullptr, error.out())) {
        return nullptr;
    }
    return std::make_shared<SecretServiceStore>(service.release());
}

} // namespace platform
