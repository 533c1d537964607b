#include "app/session/ContentStatusMap.h"

#include <array>

#include <boost/json.hpp>

#include "platform/defaults/UserDefaults.h"
#include "platform/support/JSONParsing.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace {

struct AssetNames {
    ContentAssetID asset;
    std::string_view rawValue;
    std::string_view caseName;
};

constexpr std::array<AssetNames, 6> assetNames{{
    {ContentAssetID::package, "packageServerNotifyUUID", "package"},
    {ContentAssetID::pricing, "pricingServerNotifyUUID", "pricing"},
    {ContentAssetID::storeHours, "storeHourServerNotifyUUID", "storeHours"},
    {ContentAssetID::appConfig, "configServerNotifyUUID", "appConfig"},
    {ContentAssetID::storeConfig, "secureConfigServerNotifyUUID", "storeConfig"},
    {ContentAssetID::video, "zmmServerNotifyUUID", "video"},
}};

// The answer is one flat object; anything deeper is no status answer.
constexpr std::size_t maximumAnswerDepth = 2;

} // namespace

std::string_view rawValue(ContentAssetID asset)
{
    return assetNames.at(static_cast<std::size_t>(asset)).rawValue;
}

std::string_view caseName(ContentAssetID asset)
{
    return assetNames.at(static_cast<std::size_t>(asset)).caseName;
}

std::optional<ContentAssetID> contentAssetID(std::string_view text)
{
    for (const auto& names : assetNames) {
        if (names.rawValue == text)
            return names.asset;
    }
    return std::nullopt;
}

ContentStatusMap::ContentStatusMap(Map map)
    : map_(std::move(map))
{
}

ContentStatusMap::Map ContentStatusMap::map() const
{
    std::lock_guard lock(mutex_);
    return map_;
}

void ContentStatusMap::setMap(Map map)
{
    std::lock_guard lock(mutex_);
    map_ = std::move(map);
}

void ContentStatusMap::set(ContentAssetID asset, std::string token)
{
    std::lock_guard lock(mutex_);
    map_[asset] = std::move(token);
}

void ContentStatusMap::remove(ContentAssetID asset)
{
    std::lock_guard lock(mutex_);
    map_.erase(asset);
}

std::vector<ContentAssetID> ContentStatusMap::differingAssets(const Map& serverStatus) const
{
    const Map device = map();
    ui::SystemEventManager::shared()->send(ui::SystemEventType::info,
        "Content status map - New " + description(serverStatus) + ", Old " + description(device));
    std::vector<ContentAssetID> differing;
    for (const auto& [asset, token] : serverStatus) {
        if (token == unchangedToken)
            continue;
        const auto known = device.find(asset);
        if (known == device.end() || known->second != token)
            differing.push_back(asset);
    }
    return differing;
}

void ContentStatusMap::save(platform::UserDefaults& defaults, const std::string& key) const
{
    defaults.set(key, savedForm());
}

platform::DefaultsValue::Dictionary ContentStatusMap::savedForm() const
{
    platform::DefaultsValue::Dictionary saved;
    for (const auto& [asset, token] : map())
        saved.emplace(std::string(rawValue(asset)), token);
    return saved;
}

ContentStatusMap::Map ContentStatusMap::fromSavedForm(const std::optional<platform::DefaultsValue>& saved)
{
    Map map;
    const auto* dictionary = saved ? saved->dictionary() : nullptr;
    if (!dictionary)
        return map;
    for (const auto& [name, value] : *dictionary) {
        const auto asset = contentAssetID(name);
        if (asset && value.string())
            map.emplace(*asset, *value.string());
    }
    return map;
}

std::shared_ptr<ContentStatusMap> ContentStatusMap::load(const platform::UserDefaults& defaults, const std::string& key)
{
    return std::make_shared<ContentStatusMap>(fromSavedForm(defaults.objectForKey(key)));
}

std::string ContentStatusMap::description(const Map& map)
{
    std::string text = "[";
    for (const auto& [asset, token] : map) {
        if (text.size() > 1)
            text += ", ";
        text += std::string(caseName(asset)) + ": \"" + token + "\"";
    }
    return text + "]";
}

foundation::Result<ContentStatusMap::Map, foundation::network::TolvarNetworkError> readContentStatusAnswer(
    std::string_view body)
{
    using Outcome = foundation::Result<ContentStatusMap::Map, foundation::network::TolvarNetworkError>;
    const auto invalid = [] {
        return Outcome::failure(foundation::network::TolvarNetworkError::invalidDataWithSuccessfulStatusCode());
    };
    boost::json::error_code error;
    const auto value = platform::parseJSON(body, error, {}, maximumAnswerDepth);
    if (error || !value.is_object())
        return invalid();
    ContentStatusMap::Map map;
    for (const auto& [key, item] : value.get_object()) {
        if (!item.is_string())
            return invalid();
        if (const auto asset = contentAssetID(std::string_view(key.data(), key.size())))
            map[*asset] = std::string(item.get_string());
    }
    return Outcome::success(std::move(map));
}

} // namespace vitrane::app
