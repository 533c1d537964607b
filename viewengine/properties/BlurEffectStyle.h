#pragma once

#include <optional>
#include <string_view>

#include "foundation/coding/RawValues.h"
#include "viewengine/properties/ColorScheme.h"

namespace vitrane::ui {

// The material of a node's blurred background. The raw values are the builder's labels.
enum class BlurEffectStyle {
    dark,
    extraLight,
    light,
    prominent,
    regular,
    systemChromeMaterial,
    systemChromeMaterialDark,
    systemChromeMaterialLight,
    systemMaterial,
    systemMaterialDark,
    systemThickMaterial,
    systemThickMaterialDark,
    systemThickMaterialLight,
    systemThinMaterial,
    systemThinMaterialDark,
    systemThinMaterialLight,
    systemUltraThinMaterial,
    systemUltraThinMaterialDark,
    systemUltraThinMaterialLight,
    systemUltraThickMaterial,
    systemUltraThickMaterialDark,
    systemUltraThickMaterialLight,
};

constexpr auto rawValues(BlurEffectStyle)
{
    using B = BlurEffectStyle;
    return foundation::rawValueTable<B>({{B::dark, "Dark"}, {B::extraLight, "Extra Light"}, {B::light, "Light"},
        {B::prominent, "Prominent"}, {B::regular, "Regular"}, {B::systemChromeMaterial, "System Chrome Material"},
        {B::systemChromeMaterialDark, "System Chrome Material Dark"},
        {B::systemChromeMaterialLight, "System Chrome Material Light"}, {B::systemMaterial, "System Material"},
        {B::systemMaterialDark, "System Material Dark"}, {B::systemThickMaterial, "System Thick Material"},
        {B::systemThickMaterialDark, "System Thick Material Dark"},
        {B::systemThickMaterialLight, "System Thick Material Light"}, {B::systemThinMaterial, "System Thin Material"},
        {B::systemThinMaterialDark, "System Thin Material Dark"},
        {B::systemThinMaterialLight, "System Thin Material Light"},
        {B::systemUltraThinMaterial, "System Ultra Thin Material"},
        {B::systemUltraThinMaterialDark, "System Ultra Thin Material Dark"},
        {B::systemUltraThinMaterialLight, "System Ultra Thin Material Light"},
        {B::systemUltraThickMaterial, "System Ultra Thick Material(zudOS only)"},
        {B::systemUltraThickMaterialDark, "System Ultra Thick Material Dark(zudOS only)"},
        {B::systemUltraThickMaterialLight, "System Ultra Thick Material Light(zudOS only)"}});
}

inline std::string_view displayName(BlurEffectStyle style)
{
    return foundation::rawValue(style);
}

// The appearance the material imposes on the blur: dark or light for the Dark and Light variants,
// none for the others.
std::optional<Appearance> colorScheme(BlurEffectStyle style);

} // namespace vitrane::ui
