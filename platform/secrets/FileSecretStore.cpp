// The secret store of last resort: one small JSON file per item in a private
// folder. Files are 0600 in a 0700 folder owned by the user, written to a
// temporary file, flushed and renamed into place.
#include <boost/json.hpp>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/secrets/SecretStore.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/GLibPointers.h"
#include "platform/support/JSONParsing.h"

namespace platform {
namespace json = boost::json;
namespace {

constexpr std::string_view kExtension = ".secret";

const char* accessibilityName(SecretAccessibility accessibility)
{
    switch (accessibility) {
    case SecretAccessibility::whenUnlocked:
        return "whenUnlocked";
    case SecretAccessibility::whenUnlockedThisDeviceOnly:
        return "whenUnlockedThisDeviceOnly";
    case SecretAccessibility::afterFirstUnlock:
        return "afterFirstUnlock";
    case SecretAccessibility::afterFirstUnlockThisDeviceOnly:
        return "afterFirstUnlockThisDeviceOnly";
    case SecretAccessibility::whenPasscodeSetThisDeviceOnly:
        return "whenPasscodeSetThisDeviceOnly";
    }
    return "whenUnlocked";
}

// Clears text that held secret material before its memory is released.
void wipe(std::string& text)
{
    if (!text.empty()) {
        explicit_bzero(text.data(), text.size());
    }
    text.clear();
}

struct Item {
    std::string service;
    std::string account;
    std::string accessGroup;
    std::string accessibility;
    SecretData data;

    Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    // Moves hand the secret's buffer over; the buffer being replaced is wiped first.
    Item(Item&&) noexcept = default;
    Item& operator=(Item&& other) noexcept
    {
        wipeData();
        service = std::move(other.service);
        account = std::move(other.account);
        accessGroup = std::move(other.accessGroup);
        accessibility = std::move(other.accessibility);
        data = std::move(other.data);
        return *this;
    }
    ~Item() { wipeData(); }

    void wipeData()
    {
        if (!data.empty()) {
            explicit_bzero(data.data(), data.size());
        }
    }
};

bool matches(const SecretQuery& query, const Item& item)
{
    return item.service == query.service && (!query.account || *query.account == item.account)
        && query.accessGroup.value_or("") == item.accessGroup;
}

class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        // Writes that a crash cut short leave their temporary files behind.
        if (checkFolder() == SecretStatus::success) {
            removeStaleTemporaryFiles(folder_, [](std::string_view target) { return target.ends_with(kExtension); });
        }
    }

    std::string backendName() const override { return "file"; }

    SecretStatus find(const SecretQuery& query, SecretData* data) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        std::lock_guard lock(mutex_);
        std::vector<std::filesystem::path> paths;
        if (auto status = matchingFiles(query, paths); status != SecretStatus::success) {
            return status;
        }
        std::optional<Item> best;
        for (const auto& path : paths) {
            Item item;
            if (auto status = readItem(path, item); status != SecretStatus::success) {
                return status;
            }
            if (!best || item.account < best->account) {
                best = std::move(item);
            }
        }
        if (!best) {
            return SecretStatus::itemNotFound;
        }
        if (data) {
            if (!data->empty()) {
                explicit_bzero(data->data(), data->size());
            }
            *data = std::move(best->data);
        }
        return SecretStatus::success;
    }

    SecretStatus add(const SecretQuery& query, const SecretData& data) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        std::lock_guard lock(mutex_);
        if (auto status = ensureFolder(); status != SecretStatus::success) {
            return status;
        }
        Item item;
        item.service = query.service;
        item.account = query.account.value_or("");
        item.accessGroup = query.accessGroup.value_or("");
        item.accessibility = accessibilityName(query.accessibility.value_or(SecretAccessibility::whenUnlocked));
        item.data = data;
        auto path = pathFor(item.service, item.account, item.accessGroup);
        struct stat info { };
        if (::lstat(path.c_str(), &info) == 0) {
            return SecretStatus::duplicateItem;
        }
        if (errno != ENOENT) {
            return SecretStatus::ioError;
        }
        return writeItem(path, item);
    }

    SecretStatus update(const SecretQuery& query, const SecretData& data) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        std::lock_guard lock(mutex_);
        std::vector<std::filesystem::path> paths;
        if (auto status = matchingFiles(query, paths); status != SecretStatus::success) {
            return status;
        }
        for (const auto& path : paths) {
            Item item;
            if (auto status = readItem(path, item); status != SecretStatus::success) {
                return status;
            }
            item.data = data;
            if (auto status = writeItem(path, item); status != SecretStatus::success) {
                return status;
            }
        }
        return SecretStatus::success;
    }

    SecretStatus remove(const SecretQuery& query) override
    {
        if (!isTextQuery(query)) {
            return SecretStatus::parameterError;
        }
        std::lock_guard lock(mutex_);
        std::vector<std::filesystem::path> paths;
        if (auto status = matchingFiles(query, paths); status != SecretStatus::success) {
            return status;
        }
        for (const auto& path : paths) {
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                return SecretStatus::ioError;
            }
        }
        syncFolder();
        return SecretStatus::success;
    }

private:
    // The file of an item is named by a digest of its key, so names never
    // carry outside text into a path.
    std::filesystem::path pathFor(
        const std::string& service, const std::string& account, const std::string& accessGroup) const
    {
        std::string key = accessGroup + '\0' + service + '\0' + account;
        GCharPtr digest(
            g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()), key.size()));
        return folder_ / std::string(digest.get()).append(kExtension);
    }

    // The files of the items that match; itemNotFound when there are none.
    SecretStatus matchingFiles(const SecretQuery& query, std::vector<std::filesystem::path>& paths)
    {
        auto status = collectMatchingFiles(query, paths);
        return status == SecretStatus::success && paths.empty() ? SecretStatus::itemNotFound : status;
    }

    // With an account, the matches are at most the one file its key names;
    // without, every item file must be read, and one that cannot be read makes
    // the answer unknown rather than "not found".
    SecretStatus collectMatchingFiles(const SecretQuery& query, std::vector<std::filesystem::path>& paths)
    {
        if (auto status = checkFolder(); status == SecretStatus::itemNotFound) {
            return SecretStatus::success; // no folder: no items
        } else if (status != SecretStatus::success) {
            return status;
        }
        if (query.account) {
            auto path = pathFor(query.service, *query.account, query.accessGroup.value_or(""));
            Item item;
            auto status = readItem(path, item);
            if (status == SecretStatus::itemNotFound) {
                return SecretStatus::success;
            }
            if (status != SecretStatus::success) {
                return status;
            }
            if (matches(query, item)) {
                paths.push_back(path);
            }
            return SecretStatus::success;
        }
        std::error_code ec;
        std::filesystem::directory_iterator it(folder_, ec);
        if (ec) {
            return SecretStatus::ioError;
        }
        bool unreadable = false;
        for (const auto& entry : it) {
            if (entry.path().extension() != kExtension) {
                continue;
            }
            Item item;
            auto status = readItem(entry.path(), item);
            if (status == SecretStatus::itemNotFound) {
                continue; // removed meanwhile
            }
            if (status != SecretStatus::success) {
                unreadable = true;
                continue;
            }
            if (matches(query, item)) {
                paths.push_back(entry.path());
            }
        }
        if (paths.empty() && unreadable) {
            return SecretStatus::decodeError;
        }
        return SecretStatus::success;
    }

    SecretStatus readItem(const std::filesystem::path& path, Item& item) const
    {
        auto file = FileDescriptor::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (!file) {
            return errno == ENOENT ? SecretStatus::itemNotFound : SecretStatus::ioError;
        }
        struct stat info { };
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            return SecretStatus::ioError;
        }
        if ((info.st_mode & 077) != 0) {
            ::fchmod(file.get(), 0600); // someone widened it: close it again
        }
        std::string text;
        if (file.readAll(text) != 0) {
            wipe(text);
            return SecretStatus::ioError;
        }
        auto status = parseItem(text, item);
        wipe(text);
        return status;
    }

    static SecretStatus parseItem(const std::string& text, Item& item)
    {
        json::error_code ec;
        json::value document = parseJSON(text, ec, {}, 4);
        const json::object* object = !ec ? document.if_object() : nullptr;
        if (!object) {
            return SecretStatus::decodeError;
        }
        auto field = [&](const char* name) -> const json::string* {
            const json::value* value = object->if_contains(name);
            return value ? value->if_string() : nullptr;
        };
        const json::string* service = field("service");
        const json::string* account = field("account");
        const json::string* group = field("accessGroup");
        const json::string* data = field("data");
        if (!service || !account || !group || !data) {
            return SecretStatus::decodeError;
        }
        item.service = std::string(*service);
        item.account = std::string(*account);
        item.accessGroup = std::string(*group);
        const json::string* accessibility = field("accessibility");
        item.accessibility = accessibility ? std::string(*accessibility) : "whenUnlocked";
        std::string encoded(*data);
        gsize length = 0;
        GMallocPtr<guchar> bytes(g_base64_decode(encoded.c_str(), &length));
        item.data.assign(bytes.get(), bytes.get() + length);
        explicit_bzero(bytes.get(), length);
        wipe(encoded);
        if (auto* mutableDocument = document.if_object()) {
            if (auto* value = mutableDocument->if_contains("data"); value && value->is_string()) {
                auto& stored = value->get_string();
                explicit_bzero(stored.data(), stored.size());
            }
        }
        return SecretStatus::success;
    }

    SecretStatus writeItem(const std::filesystem::path& path, const Item& item)
    {
        GCharPtr encoded(g_base64_encode(item.data.data(), item.data.size()));
        json::object document{{"service", item.service}, {"account", item.account}, {"accessGroup", item.accessGroup},
            {"accessibility", item.accessibility}, {"data", encoded.get()}};
        explicit_bzero(encoded.get(), std::strlen(encoded.get()));
        std::string text = json::serialize(document);
        auto& stored = document["data"].get_string();
        explicit_bzero(stored.data(), stored.size());
        const auto error = writeFileAtomically(path, text, {.mode = 0600});
        wipe(text);
        return error ? SecretStatus::ioError : SecretStatus::success;
    }

    // itemNotFound when the folder does not exist yet.
    SecretStatus checkFolder() const
    {
        struct stat info { };
        if (::lstat(folder_.c_str(), &info) != 0) {
            return errno == ENOENT ? SecretStatus::itemNotFound : SecretStatus::ioError;
        }
        // Refuse a folder that is a link or belongs to someone else.
        if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
            return SecretStatus::ioError;
        }
        if ((info.st_mode & 077) != 0 && ::chmod(folder_.c_str(), 0700) != 0) {
            return SecretStatus::ioError;
        }
        return SecretStatus::success;
    }

    SecretStatus ensureFolder() const
    {
        auto status = checkFolder();
        if (status != SecretStatus::itemNotFound) {
            return status;
        }
        std::error_code ec;
        std::filesystem::create_directories(folder_.parent_path(), ec);
        if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
            return SecretStatus::ioError;
        }
        return checkFolder();
    }

    void syncFolder() const
    {
        if (auto folder = FileDescriptor::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
            ::fsync(folder.get());
        }
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
};

} // namespace

std::shared_ptr<SecretStore> SecretStore::makeFileStore(std::filesystem::path folder)
{
    return std::make_shared<FileSecretStore>(std::move(folder));
}

} // namespace platform
