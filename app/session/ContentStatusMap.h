#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/network/TolvarNetworkError.h"

#include "platform/defaults/DefaultsValue.h"

namespace platform {
class UserDefaults;
}

namespace vitrane::app {

// The kinds of content the server versions by a notify UUID. The raw values are the keys of the
// server's status answer and of the saved map.
enum class ContentAssetID { package, pricing, storeHours, appConfig, storeConfig, video };

// "packageServerNotifyUUID", "pricingServerNotifyUUID", "storeHourServerNotifyUUID",
// "configServerNotifyUUID", "secureConfigServerNotifyUUID", "zmmServerNotifyUUID".
std::string_view rawValue(ContentAssetID asset);
// The kind whose raw value is exactly the text.
std::optional<ContentAssetID> contentAssetID(std::string_view rawValue);
// The case's name, as descriptions show it ("package", "storeHours", ...).
std::string_view caseName(ContentAssetID asset);

// A map from content kind to notify UUID: the device's (what it has applied) or the server's.
// Shared by reference (held as shared_ptr); its operations may be used from any thread.
class ContentStatusMap {
public:
    using Map = std::map<ContentAssetID, std::string>;
    // The user-defaults key of the device's map.
    static constexpr std::string_view defaultsKey = "contentStatusValues";
    // A server token that never counts as a difference.
    static constexpr std::string_view unchangedToken = "1";

    ContentStatusMap() = default;
    explicit ContentStatusMap(Map map);

    Map map() const;
    void setMap(Map map);
    void set(ContentAssetID asset, std::string token);
    void remove(ContentAssetID asset);

    // The kinds of the server's map whose token is not "1" and differs from this map's (exact
    // text), each once, in declaration order. Sends the info system event
    // "Content status map - New <server>, Old <this>".
    std::vector<ContentAssetID> differingAssets(const Map& serverStatus) const;

    // Replaces the key's value by a dictionary from raw value to token.
    void save(platform::UserDefaults& defaults, const std::string& key) const;
    // The saved map: entries whose key is a raw value and whose value is text; nothing saved
    // (or no dictionary) gives the empty map.
    static std::shared_ptr<ContentStatusMap> load(const platform::UserDefaults& defaults, const std::string& key);

    // The saved form: raw value to token.
    platform::DefaultsValue::Dictionary savedForm() const;
    // The map of a saved form as load() reads it (nothing, or no dictionary: empty).
    static Map fromSavedForm(const std::optional<platform::DefaultsValue>& saved);

    // Every entry as its case and its quoted token: [package: "a", video: "V"].
    static std::string description(const Map& map);

private:
    mutable std::mutex mutex_;
    Map map_;
};

// The server's status answer: a JSON object whose values are all texts. Keys that are no raw
// value are dropped. Anything else fails with invalidDataWithSuccessfulStatusCode.
foundation::Result<ContentStatusMap::Map, foundation::network::TolvarNetworkError> readContentStatusAnswer(
    std::string_view body);

} // namespace vitrane::app
