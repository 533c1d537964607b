#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// The appearance views are drawn in. Named colours that follow the appearance resolve against it.
enum class Appearance : std::uint8_t { light, dark };

// A node's own light or dark appearance, or none (it follows its surroundings).
enum class ColorScheme { inherited, light, dark };

constexpr auto rawValues(ColorScheme)
{
    return foundation::rawValueTable<ColorScheme>(
        {{ColorScheme::inherited, "inherited"}, {ColorScheme::light, "light"}, {ColorScheme::dark, "dark"}});
}

// How far a node's colour scheme reaches: the whole presentation, or the node's own content.
enum class ColorSchemeScope { global, children };

constexpr auto rawValues(ColorSchemeScope)
{
    return foundation::rawValueTable<ColorSchemeScope>(
        {{ColorSchemeScope::global, "global"}, {ColorSchemeScope::children, "children"}});
}

std::string_view displayName(ColorScheme scheme);
std::string_view displayName(ColorSchemeScope scope);
inline std::string_view identifier(ColorScheme scheme)
{
    return foundation::rawValue(scheme);
}
inline std::string_view identifier(ColorSchemeScope scope)
{
    return foundation::rawValue(scope);
}

// The appearance the scheme sets; none for inherited.
std::optional<Appearance> colorSchemeValue(ColorScheme scheme);

} // namespace vitrane::ui
