#pragma once

#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// One media file of a package.
struct Asset {
    enum class AssetType { image, video };
    friend constexpr auto rawValues(AssetType)
    {
        return foundation::rawValueTable<AssetType>({{AssetType::image, "image"}, {AssetType::video, "video"}});
    }

    // The file name without its extension.
    std::string name;
    // The file's location as an absolute URL text ("file:///..."); reading refuses a text that is
    // not an absolute URL.
    std::string url;
    AssetType type = AssetType::image;

    static const foundation::coding::RecordCoding<Asset>& coding();
};

// One web bundle of a package.
struct Website {
    std::string name;
    // An absolute URL text.
    std::string url;
};

} // namespace vitrane::core
