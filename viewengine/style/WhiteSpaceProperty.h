#pragma once

#include <optional>
#include <string_view>

namespace vitrane::ui {

enum class WhiteSpaceProperty { normal, nowrap };

// Exact, case-sensitive: "normal" or "nowrap".
inline std::optional<WhiteSpaceProperty> whiteSpaceProperty(std::string_view raw)
{
    if (raw == "normal")
        return WhiteSpaceProperty::normal;
    if (raw == "nowrap")
        return WhiteSpaceProperty::nowrap;
    return std::nullopt;
}

} // namespace vitrane::ui
