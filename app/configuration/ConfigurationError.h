#pragma once

#include <optional>
#include <string>

namespace vitrane::app {

// The kind of copy the configuration store last stored.
enum class ConfigurationType { fallback, server };

// Failures of the configuration store and of a fetched configuration.
class ConfigurationError {
public:
    enum class Kind {
        failedToLoadFallbackConfiguration, // carries the file URL
        failedToFindServerConfiguration, // carries the file URL
        failedToLoadServerConfiguration, // carries the file URL
        failedToFindFallbackConfigurationInAppBundle,
        failedToCastPlistToFallbackConfigurationDictionary,
        serverConfigurationIsNotAValidJSONFormat,
        failedToCastPlistToServerConfigurationDictionary,
        // The bytes of a copy are no property list.
        propertyListUnreadable,
        // A fetched configuration could not be stored (carries the version).
        failedToStoreServerConfiguration,
    };

    ConfigurationError(Kind kind, std::optional<std::string> payload = std::nullopt)
        : kind_(kind)
        , payload_(std::move(payload))
    {
    }

    Kind kind() const { return kind_; }
    const std::optional<std::string>& payload() const { return payload_; }
    // The case's name, with its payload in parentheses and quotes when it has one:
    // failedToFindServerConfiguration("file:///...").
    std::string description() const;

    bool operator==(const ConfigurationError&) const = default;

private:
    Kind kind_;
    std::optional<std::string> payload_;
};

} // namespace vitrane::app
