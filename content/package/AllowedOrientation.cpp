#include "content/package/AllowedOrientation.h"

#include <array>

namespace vitrane::core {

AllowedOrientation defaultAllowedOrientation(std::string_view experienceType)
{
    static constexpr std::array<std::pair<std::string_view, AllowedOrientation>, 5> defaults = {{
        {"Tavisk", AllowedOrientation::all},
        {"Brellan", AllowedOrientation::anyPortrait},
        {"Plinnet Max", AllowedOrientation::anyPortrait},
        {"Saddow", AllowedOrientation::anyLandscape},
        {"Orvek", AllowedOrientation::anyLandscape},
    }};
    for (const auto& [type, orientation] : defaults) {
        if (type == experienceType)
            return orientation;
    }
    return AllowedOrientation::anyPortrait;
}

} // namespace vitrane::core
