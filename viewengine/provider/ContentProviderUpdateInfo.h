#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vitrane::ui {

// What changed in a provider's content: sent as the object of the "customContentUpdated"
// notification so that only the views bound to that content evaluate again.
struct ContentProviderUpdateInfo {
    // The identifier of the environment values' provider.
    static constexpr std::string_view environmentProviderIdentifier = "environment-runtime-variables";

    std::string providerIdentifier;
    // The key prefix of the changed entries; absent when every key of the provider may have changed.
    std::optional<std::string> updatedContentPrefix;

    bool operator==(const ContentProviderUpdateInfo&) const = default;
};

} // namespace vitrane::ui
