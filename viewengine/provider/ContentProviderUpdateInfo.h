#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {
struct Notification;
}

namespace vitrane::ui {

class ContentProvider;
class ViewData;

// Names of the notifications through which content providers announce new content, on the default
// notification centre. "customContentUpdated" carries a ContentProviderUpdateInfo as its object,
// "contentProviderUpdated" the provider's identifier as a std::string.
inline constexpr const char* customContentUpdatedNotification = "customContentUpdated";
inline constexpr const char* contentProviderUpdatedNotification = "contentProviderUpdated";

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

// Posts "customContentUpdated" with the info as the notification's object (not in its user info).
void postContentUpdate(ContentProviderUpdateInfo info);

// The info a notification carries as its object; none for a missing or any other object.
const ContentProviderUpdateInfo* contentUpdateInfo(const platform::Notification& notification);

// Whether an update notification concerns a node bound to the provider named `observedProvider`:
// never for a foreign object or another provider; always without a prefix (every key of the provider
// may have changed); otherwise when the content provider finds a key of the node under the prefix.
bool updateConcernsNode(const platform::Notification& notification, std::string_view observedProvider,
    const ViewData& node, const ContentProvider& contentProvider);

} // namespace vitrane::ui
