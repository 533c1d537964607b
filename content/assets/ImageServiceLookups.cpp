#include <algorithm>

#include "content/assets/AssetPaths.h"
#include "content/assets/ImageService.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/Package.h"

namespace vitrane::core {

namespace {

constexpr std::string_view imageURLType = "public.image-url";
constexpr std::string_view imageType = "public.image";
constexpr std::string_view videoType = "public.video";

// The dot part before the last: "b" of "a.b.png"; none with fewer than two parts.
std::optional<std::string> partBeforeLast(const std::string& text)
{
    const auto parts = dotParts(text);
    if (parts.size() < 2)
        return std::nullopt;
    return parts[parts.size() - 2];
}

bool isValidURL(const std::string& text)
{
    return webAddressParts(text).has_value();
}

// The path an asset's "file://" URL text names.
std::optional<std::filesystem::path> pathOfFileURL(std::string_view url)
{
    constexpr std::string_view prefix = "file://";
    if (!url.starts_with(prefix))
        return std::nullopt;
    url.remove_prefix(prefix.size());
    std::string path;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            const auto hex = std::string(url.substr(i + 1, 2));
            char* end = nullptr;
            const auto value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                path += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        path += url[i];
    }
    return std::filesystem::path(path);
}

// Whether the path's last components are exactly those of the key.
bool endsWithComponents(const std::filesystem::path& path, std::string_view key)
{
    const std::string text = path.string();
    if (key.empty() || key.size() > text.size() || !std::string_view(text).ends_with(key))
        return false;
    return key.size() == text.size() || key.front() == '/' || text[text.size() - key.size() - 1] == '/';
}

std::optional<std::size_t> matchingAsset(std::string_view containing, const Package& package)
{
    while (containing.size() > 1 && containing.back() == '/')
        containing.remove_suffix(1);
    for (std::size_t index = 0; index < package.assets.size(); ++index) {
        const auto path = pathOfFileURL(package.assets[index].url);
        if (path && endsWithComponents(*path, containing))
            return index;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> ImageService::localAssetURL(const ContentDataEntry& entry, const Package& package)
{
    std::optional<std::string> relative;
    if (entry.value) {
        if (entry.type == imageURLType || entry.type == imageType || entry.type == videoType)
            relative = *entry.value;
    } else if (entry.imageArray && !entry.imageArray->empty() && entry.imageArray->front().value) {
        const auto& first = entry.imageArray->front();
        if (first.type == imageURLType) {
            if (isValidURL(*first.value))
                relative = partBeforeLast(first.identifier);
        } else if (entry.type == imageType || entry.type == videoType) {
            relative = *first.value;
        }
    }
    const auto assets = package.assetsURL();
    if (!relative || !assets)
        return std::nullopt;
    return pathInside(*assets, *relative);
}

std::string ImageService::assetName(const ContentDataEntry& entry, const Package& package)
{
    const auto fallback = entry.value.value_or("");
    const auto assets = package.assetsURL();
    if (!assets)
        return fallback;
    const bool hasList = entry.imageArray && !entry.imageArray->empty();
    if (hasList) {
        const auto& first = entry.imageArray->front();
        if (first.type != imageURLType && first.type != videoType)
            return fallback;
        const auto part = partBeforeLast(first.identifier);
        const auto folder = part ? pathInside(*assets, *part) : std::nullopt;
        const auto file = folder ? firstFileIn(*folder) : std::nullopt;
        return file ? file->filename().string() : fallback;
    }
    if ((entry.type == imageURLType || entry.type == videoType) && entry.value) {
        const auto folder = localFolder(*entry.value, *assets);
        const auto file = folder ? firstFileIn(*folder) : std::nullopt;
        return file ? file->string() : fallback;
    }
    return fallback;
}

std::optional<std::string> ImageService::assetURL(std::string_view containing, const Package& package)
{
    const auto index = matchingAsset(containing, package);
    if (!index)
        return std::nullopt;
    return package.assets[*index].url;
}

std::optional<std::filesystem::path> ImageService::assetPath(std::string_view containing, const Package& package)
{
    const auto index = matchingAsset(containing, package);
    const auto assets = package.assetsURL();
    if (!index || !assets)
        return std::nullopt;
    auto path = pathOfFileURL(package.assets[*index].url);
    if (!path || !isInside(*assets, *path))
        return std::nullopt;
    return path;
}

std::optional<std::string> ImageService::assetURL(const std::string& identifier, const std::string& title,
    const std::string& value, const std::string& type, const Package& package)
{
    const ContentDataEntry entry(type, title, identifier, value, "", false);
    return assetURL(assetName(entry, package), package);
}

} // namespace vitrane::core
