#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/configuration/ConfigurationError.h"
#include "app/configuration/PropertyList.h"
#include "foundation/locks/QueueLocks.h"

namespace vitrane::app {

// The read interface of a configuration, with the typed reads every reader uses: each is one
// lookup that gives the stored value when it has the requested type, else the default.
class ConfigurationGetValueProtocol {
public:
    virtual ~ConfigurationGetValueProtocol() = default;

    // The value at the key path (components joined by "."), or nothing.
    virtual std::optional<PropertyListValue> getValue(std::string_view keyPath) const = 0;
    PropertyListValue getValue(std::string_view keyPath, PropertyListValue defaultValue) const;

    // A Boolean, or a number equal to 0 or 1.
    bool boolean(std::string_view key, bool defaultValue) const;
    // A number whose value is a whole number in range.
    std::int64_t integer(std::string_view key, std::int64_t defaultValue) const;
    // Any number exactly representable as a real.
    double real(std::string_view key, double defaultValue) const;
    std::string string(std::string_view key, std::string defaultValue) const;
    // An array whose elements are all texts.
    std::vector<std::string> stringArray(std::string_view key, std::vector<std::string> defaultValue) const;
};

// The configuration store: one dictionary of property-list values read by many threads, starting
// as the shipped copy and replaced as a whole by the server's copy (stored on disk as a binary
// list). Reads are synchronous blocks on a concurrent queue; stores and loads are barrier blocks
// submitted asynchronously, so a read issued after one sees its result.
class BaseConfiguration : public ConfigurationGetValueProtocol {
public:
    using Dictionary = PropertyListValue::Dictionary;

    // Loads the shipped copy "<resourcesFolder>/<configurationFileName>" before returning; without
    // a resources folder, or when that copy cannot be loaded, the process stops (exit status 1).
    BaseConfiguration(std::string configurationFileName, std::filesystem::path savedLocationURL, std::string lockLabel,
        std::optional<std::filesystem::path> resourcesFolder);
    ~BaseConfiguration() override;
    BaseConfiguration(const BaseConfiguration&) = delete;
    BaseConfiguration& operator=(const BaseConfiguration&) = delete;

    ConfigurationType type() const;
    Dictionary dictionary() const;
    const std::string& configurationFileName() const { return configurationFileName_; }
    const std::filesystem::path& savedLocationURL() const { return savedLocationURL_; }

    // Submits the store of a server copy (nulls removed) and returns at once. The completion, when
    // given, is told on the store's queue whether the copy was stored and put in force.
    void saveServerConfiguration(
        const Dictionary& configuration, std::string version, std::function<void(bool stored)> completion = {});
    // Submits the replacement of the dictionary by the server copy on disk and returns at once.
    void loadServerConfiguration();
    // The server copy's file, its folder created first (a failure is reported, not fatal).
    std::filesystem::path serverConfigurationURL() const;

    std::optional<PropertyListValue> getValue(std::string_view keyPath) const override;
    using ConfigurationGetValueProtocol::getValue;

    // Without null entries and elements, at any depth.
    static PropertyListValue removingNulls(const PropertyListValue& value);
    static Dictionary removingNulls(const Dictionary& dictionary);

    // The process end of a missing shipped configuration: the message in the log and on standard
    // error, exit status 1.
    [[noreturn]] static void stopWithFatalError(const std::string& message);

private:
    // The raw lookup, run inside a read block.
    std::optional<PropertyListValue> value(std::string_view keyPath) const;
    void loadFallbackConfiguration();

    std::string configurationFileName_;
    std::filesystem::path savedLocationURL_;
    std::optional<std::filesystem::path> resourcesFolder_;
    foundation::ReadersWriterLock rwLock_;
    // Guarded by rwLock_.
    ConfigurationType type_ = ConfigurationType::fallback;
    Dictionary dictionary_;
};

// The file's address (a "file://" URI of its absolute path), as the store's errors name files.
std::string fileURLText(const std::filesystem::path& path);

} // namespace vitrane::app
