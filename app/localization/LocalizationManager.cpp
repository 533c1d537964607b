#include "app/localization/LocalizationManager.h"

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <vector>

#include <boost/json.hpp>
#include <glib.h>
#include <unicode/locid.h>

#include "app/errors/QVAError.h"
#include "app/folders/AppFolder.h"
#include "app/support/AppResources.h"
#include "foundation/logging/Log.h"
#include "platform/folders/StandardFolders.h"
#include "platform/support/AtomicFile.h"
#include "platform/support/FileDescriptor.h"
#include "platform/support/JSONParsing.h"
#include "platform/support/NoDestructor.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace fs = std::filesystem;
using foundation::logging::Log;
using vitrane::ui::SystemEventManager;
using vitrane::ui::SystemEventType;

namespace {

struct MissingDefaults {
    std::mutex mutex;
    std::map<std::string, std::string> reported;
};

MissingDefaults& missingDefaults()
{
    static platform::NoDestructor<MissingDefaults> defaults;
    return *defaults;
}

// A whole file of at most the given size; nothing when it cannot be read or is larger.
std::optional<std::string> readSmallFile(const fs::path& path, std::uintmax_t limit)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > limit || error)
        return std::nullopt;
    auto file = platform::FileDescriptor::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    if (!file || file.readAll(bytes) != 0 || bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

std::string fileAddress(const fs::path& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : path.string();
    g_free(uri);
    return text;
}

std::string describeFiles(const std::vector<fs::path>& files)
{
    std::string text = "[";
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (index > 0)
            text += ", ";
        text += fileAddress(files[index]);
    }
    return text + "]";
}

} // namespace

std::optional<LocalizationManager::Table> LocalizationManager::decodeTable(std::string_view bytes)
{
    boost::json::error_code error;
    auto value = platform::parseJSON(bytes, error, {}, 2);
    if (error || !value.is_object())
        return std::nullopt;
    Table table;
    for (const auto& member : value.get_object()) {
        if (!member.value().is_string())
            return std::nullopt;
        table.insert_or_assign(std::string(member.key()), std::string(member.value().get_string()));
    }
    return table;
}

std::error_code LocalizationManager::saveTable(const fs::path& folder, const std::string& locale, const Table& table)
{
    const bool plainName
        = !locale.empty() && locale.size() <= 64 && std::all_of(locale.begin(), locale.end(), [](char c) {
              return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                  || c == '?';
          });
    if (!plainName)
        return std::make_error_code(std::errc::invalid_argument);
    boost::json::object object;
    for (const auto& [key, text] : table)
        object[key] = text;
    const auto bytes = boost::json::serialize(object);
    // A file the next start would not read is not written.
    if (bytes.size() > maxTableBytes)
        return std::make_error_code(std::errc::file_too_large);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return error;
    return platform::writeFileAtomically(folder / (locale + ".json"), bytes, {.mode = 0600});
}

LocalizationManager::LocalizationManager()
    : LocalizationManager(platform::groupContainerFolder(applicationGroupIdentifier), appResourcesFolder())
{
}

LocalizationManager::LocalizationManager(
    const std::optional<fs::path>& groupContainer, const std::optional<fs::path>& resourceFolder)
{
    if (groupContainer && loadSharedTables(*groupContainer / localePath))
        return;
    if (resourceFolder)
        loadResourceTable(*resourceFolder);
}

bool LocalizationManager::loadSharedTables(const fs::path& folder)
{
    std::error_code error;
    std::vector<fs::path> files;
    fs::directory_iterator entries(folder, error);
    for (auto it = fs::begin(entries); !error && it != fs::end(entries); it.increment(error)) {
        if (it->path().extension() == ".json")
            files.push_back(it->path());
    }
    if (error) {
        SystemEventManager::shared()->send(SystemEventType::error, "Localizations not found: " + error.message());
        return false;
    }
    SystemEventManager::shared()->send(
        SystemEventType::info, "Existing localizations from sharedGroupFolder: " + describeFiles(files));
    for (const auto& file : files) {
        auto bytes = readSmallFile(file, maxTableBytes);
        if (!bytes)
            continue;
        if (auto table = decodeTable(*bytes))
            localizations_.insert_or_assign(file.stem().string(), std::move(*table));
    }
    return true;
}

void LocalizationManager::loadResourceTable(const fs::path& resourceFolder)
{
    auto bytes = readSmallFile(resourceFolder / resourceTableName, maxTableBytes);
    if (!bytes)
        return;
    if (auto table = decodeTable(*bytes))
        localizations_.insert_or_assign("en_US", std::move(*table));
}

std::string LocalizationManager::localizedString(
    std::string_view key, std::string_view defaultValue, const std::optional<std::string>& locale) const
{
    const std::string identifier = locale ? *locale : currentLocaleIdentifier();
    const auto table = localizations_.find(identifier);
    if (table == localizations_.end()) {
        SystemEventManager::shared()->send(
            SystemEventType::error, "Localization fault in locale " + identifier + " for key " + std::string(key));
        return std::string(defaultValue);
    }
    if (const auto text = table->second.find(key); text != table->second.end())
        return text->second;

    auto& missing = missingDefaults();
    {
        const std::lock_guard lock(missing.mutex);
        if (!missing.reported.emplace(std::string(defaultValue), std::string(defaultValue)).second)
            return std::string(defaultValue);
    }
    Log::debug([&] {
        return "LocalizationManager missing key: \"" + std::string(key) + "\": \"" + std::string(defaultValue) + "\",";
    });
    return std::string(defaultValue);
}

std::map<std::string, std::string> LocalizationManager::reportedMissingDefaults()
{
    auto& missing = missingDefaults();
    const std::lock_guard lock(missing.mutex);
    return missing.reported;
}

std::string LocalizationManager::currentLocaleIdentifier()
{
    const auto& locale = icu::Locale::getDefault();
    const std::string_view language = locale.getLanguage();
    const std::string_view region = locale.getCountry();
    return std::string(language.empty() ? "??" : language) + "_" + std::string(region.empty() ? "??" : region);
}

void LocalizationManager::installLookup(const std::shared_ptr<const LocalizationManager>& manager)
{
    setLocalizedStringLookup([weak = std::weak_ptr<const LocalizationManager>(manager)](
                                 std::string_view key, std::string_view defaultValue) {
        const auto manager = weak.lock();
        return manager ? manager->localizedString(key, defaultValue) : std::string(defaultValue);
    });
}

} // namespace vitrane::app
