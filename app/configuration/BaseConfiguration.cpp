#include "app/configuration/BaseConfiguration.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include <glib.h>

#include "foundation/logging/Log.h"
#include "platform/support/AtomicFile.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace {

using foundation::logging::Log;
using vitrane::ui::SystemEventManager;
using vitrane::ui::SystemEventType;

void sendEvent(SystemEventType type, std::string message)
{
    SystemEventManager::shared()->send(type, std::move(message));
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return std::move(contents).str();
}

// The dictionary of a copy's bytes, or the error naming what was wrong.
struct ParsedCopy {
    std::optional<BaseConfiguration::Dictionary> dictionary;
    std::optional<ConfigurationError> error;
};

ParsedCopy parseCopy(const std::string& bytes, ConfigurationError::Kind notADictionary)
{
    auto list = readPropertyList(std::string_view(bytes));
    if (!list)
        return {std::nullopt, ConfigurationError(ConfigurationError::Kind::propertyListUnreadable)};
    const auto* dictionary = list->get<PropertyListValue::Dictionary>();
    if (!dictionary)
        return {std::nullopt, ConfigurationError(notADictionary)};
    return {*dictionary, std::nullopt};
}

} // namespace

std::string fileURLText(const std::filesystem::path& path)
{
    // Escaped as a URI asks: a "%", "#" or space in the path is part of it, not of the address.
    const auto absolute = std::filesystem::absolute(path).lexically_normal();
    gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "file://" + absolute.string();
    g_free(uri);
    return text;
}

PropertyListValue ConfigurationGetValueProtocol::getValue(
    std::string_view keyPath, PropertyListValue defaultValue) const
{
    auto value = getValue(keyPath);
    return value ? std::move(*value) : std::move(defaultValue);
}

bool ConfigurationGetValueProtocol::boolean(std::string_view key, bool defaultValue) const
{
    const auto value = getValue(key);
    if (!value)
        return defaultValue;
    if (const auto* flag = value->get<bool>())
        return *flag;
    if (const auto* number = value->get<std::int64_t>(); number && (*number == 0 || *number == 1))
        return *number == 1;
    if (const auto* number = value->get<double>(); number && (*number == 0 || *number == 1))
        return *number == 1;
    return defaultValue;
}

std::int64_t ConfigurationGetValueProtocol::integer(std::string_view key, std::int64_t defaultValue) const
{
    const auto value = getValue(key);
    if (!value)
        return defaultValue;
    if (const auto* number = value->get<std::int64_t>())
        return *number;
    // 2^63 itself is out of range; everything below it in magnitude converts exactly.
    if (const auto* number = value->get<double>(); number && std::isfinite(*number) && std::trunc(*number) == *number
        && *number >= -9223372036854775808.0 && *number < 9223372036854775808.0)
        return static_cast<std::int64_t>(*number);
    return defaultValue;
}

double ConfigurationGetValueProtocol::real(std::string_view key, double defaultValue) const
{
    const auto value = getValue(key);
    if (!value)
        return defaultValue;
    if (const auto* number = value->get<double>())
        return *number;
    if (const auto* number = value->get<std::int64_t>()) {
        const auto converted = static_cast<double>(*number);
        // Exactly representable: the conversion back gives the same integer.
        if (converted >= -9223372036854775808.0 && converted < 9223372036854775808.0
            && static_cast<std::int64_t>(converted) == *number)
            return converted;
    }
    return defaultValue;
}

std::string ConfigurationGetValueProtocol::string(std::string_view key, std::string defaultValue) const
{
    const auto value = getValue(key);
    if (const auto* text = value ? value->get<std::string>() : nullptr)
        return *text;
    return defaultValue;
}

std::vector<std::string> ConfigurationGetValueProtocol::stringArray(
    std::string_view key, std::vector<std::string> defaultValue) const
{
    const auto value = getValue(key);
    const auto* array = value ? value->get<PropertyListValue::Array>() : nullptr;
    if (!array)
        return defaultValue;
    std::vector<std::string> texts;
    texts.reserve(array->size());
    for (const auto& item : *array) {
        const auto* text = item.get<std::string>();
        if (!text)
            return defaultValue;
        texts.push_back(*text);
    }
    return texts;
}

BaseConfiguration::BaseConfiguration(std::string configurationFileName, std::filesystem::path savedLocationURL,
    std::string lockLabel, std::optional<std::filesystem::path> resourcesFolder)
    : configurationFileName_(std::move(configurationFileName))
    , savedLocationURL_(std::move(savedLocationURL))
    , resourcesFolder_(std::move(resourcesFolder))
    , rwLock_(std::move(lockLabel))
{
    // Nothing else can reach the store yet, so no read sees the empty dictionary.
    loadFallbackConfiguration();
}

BaseConfiguration::~BaseConfiguration()
{
    // Submitted stores and loads finish before the store goes: a read waits for them.
    rwLock_.read([] {});
}

ConfigurationType BaseConfiguration::type() const
{
    return rwLock_.read([this] { return type_; });
}

BaseConfiguration::Dictionary BaseConfiguration::dictionary() const
{
    return rwLock_.read([this] { return dictionary_; });
}

void BaseConfiguration::stopWithFatalError(const std::string& message)
{
    Log::fatal(message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // An orderly end with a failure status; no core dump for a missing installation file.
    std::_Exit(1);
}

void BaseConfiguration::loadFallbackConfiguration()
{
    auto fail = [](const ConfigurationError& error) {
        stopWithFatalError("Failed to load fallback Configuration from app bundle: " + error.description());
    };
    if (!resourcesFolder_)
        fail(ConfigurationError(ConfigurationError::Kind::failedToFindFallbackConfigurationInAppBundle));
    const auto file = *resourcesFolder_ / configurationFileName_;
    const auto bytes = readWholeFile(file);
    if (!bytes)
        fail(ConfigurationError(ConfigurationError::Kind::failedToLoadFallbackConfiguration, fileURLText(file)));
    auto parsed = parseCopy(*bytes, ConfigurationError::Kind::failedToCastPlistToFallbackConfigurationDictionary);
    if (parsed.error)
        fail(*parsed.error);
    dictionary_ = std::move(*parsed.dictionary);
    sendEvent(SystemEventType::info, "Loaded fallback Configuration");
}

std::filesystem::path BaseConfiguration::serverConfigurationURL() const
{
    std::error_code error;
    std::filesystem::create_directories(savedLocationURL_, error);
    if (error)
        sendEvent(SystemEventType::error,
            "Failed to create config directory at " + fileURLText(savedLocationURL_) + " because " + error.message());
    return savedLocationURL_ / configurationFileName_;
}

void BaseConfiguration::saveServerConfiguration(
    const Dictionary& configuration, std::string version, std::function<void(bool stored)> completion)
{
    rwLock_.write([this, configuration = removingNulls(configuration), version = std::move(version),
                      completion = std::move(completion)]() mutable {
        const auto data = binaryPropertyList(PropertyListValue(configuration));
        bool stored = false;
        if (data) {
            const auto url = serverConfigurationURL();
            if (const auto error = platform::writeFileAtomically(url, *data, {.mode = 0600}); !error)
                stored = true;
            else
                Log::debug([&] { return "Writing the server Configuration failed: " + error.message(); });
        }
        if (stored) {
            type_ = ConfigurationType::server;
            dictionary_ = std::move(configuration);
            Log::debug([&] { return "Stored server Configuration for version " + version; });
        } else {
            sendEvent(SystemEventType::error, "Failed to store server configuration for version " + version);
        }
        if (completion)
            completion(stored);
    });
}

void BaseConfiguration::loadServerConfiguration()
{
    rwLock_.write([this] {
        const auto url = serverConfigurationURL();
        auto fail = [](const ConfigurationError& error) {
            sendEvent(SystemEventType::error, "Failed to load server configuration: " + error.description());
        };
        std::error_code error;
        if (!std::filesystem::exists(url, error))
            return fail(
                ConfigurationError(ConfigurationError::Kind::failedToFindServerConfiguration, fileURLText(url)));
        const auto bytes = readWholeFile(url);
        if (!bytes)
            return fail(
                ConfigurationError(ConfigurationError::Kind::failedToLoadServerConfiguration, fileURLText(url)));
        auto parsed = parseCopy(*bytes, ConfigurationError::Kind::failedToCastPlistToServerConfigurationDictionary);
        if (parsed.error)
            return fail(*parsed.error);
        dictionary_ = std::move(*parsed.dictionary);
    });
}

std::optional<PropertyListValue> BaseConfiguration::getValue(std::string_view keyPath) const
{
    return rwLock_.read([&] { return value(keyPath); });
}

std::optional<PropertyListValue> BaseConfiguration::value(std::string_view keyPath) const
{
    const Dictionary* current = &dictionary_;
    const PropertyListValue* found = nullptr;
    std::size_t start = 0;
    while (true) {
        const auto end = keyPath.find('.', start);
        const auto component
            = keyPath.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A component before the last that meets no dictionary (a text, a number, an array) is absent.
        if (!current)
            return std::nullopt;
        const auto entry = current->find(std::string(component));
        if (entry == current->end())
            return std::nullopt;
        found = &entry->second;
        if (end == std::string_view::npos)
            break;
        current = found->get<Dictionary>();
        start = end + 1;
    }
    return *found;
}

PropertyListValue BaseConfiguration::removingNulls(const PropertyListValue& value)
{
    if (const auto* dictionary = value.get<Dictionary>())
        return removingNulls(*dictionary);
    if (const auto* array = value.get<PropertyListValue::Array>()) {
        PropertyListValue::Array kept;
        for (const auto& item : *array)
            if (!item.isNull())
                kept.push_back(removingNulls(item));
        return kept;
    }
    return value;
}

BaseConfiguration::Dictionary BaseConfiguration::removingNulls(const Dictionary& dictionary)
{
    Dictionary kept;
    for (const auto& [key, item] : dictionary)
        if (!item.isNull())
            kept.emplace(key, removingNulls(item));
    return kept;
}

} // namespace vitrane::app
