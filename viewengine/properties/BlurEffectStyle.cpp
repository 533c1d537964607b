#include "viewengine/properties/BlurEffectStyle.h"

namespace vitrane::ui {

std::optional<Appearance> colorScheme(BlurEffectStyle style)
{
    using B = BlurEffectStyle;
    switch (style) {
    case B::dark:
    case B::systemChromeMaterialDark:
    case B::systemMaterialDark:
    case B::systemThickMaterialDark:
    case B::systemThinMaterialDark:
    case B::systemUltraThinMaterialDark:
    case B::systemUltraThickMaterialDark:
        return Appearance::dark;
    case B::light:
    case B::systemChromeMaterialLight:
    case B::systemThickMaterialLight:
    case B::systemThinMaterialLight:
    case B::systemUltraThinMaterialLight:
    case B::systemUltraThickMaterialLight:
        return Appearance::light;
    case B::extraLight:
    case B::prominent:
    case B::regular:
    case B::systemChromeMaterial:
    case B::systemMaterial:
    case B::systemThickMaterial:
    case B::systemThinMaterial:
    case B::systemUltraThinMaterial:
    case B::systemUltraThickMaterial:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vitrane::ui
