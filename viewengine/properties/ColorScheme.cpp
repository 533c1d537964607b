#include "viewengine/properties/ColorScheme.h"

namespace vitrane::ui {

std::string_view displayName(ColorScheme scheme)
{
    switch (scheme) {
    case ColorScheme::inherited:
        return "Inherited";
    case ColorScheme::light:
        return "Light";
    case ColorScheme::dark:
        return "Dark";
    }
    return {};
}

std::string_view displayName(ColorSchemeScope scope)
{
    switch (scope) {
    case ColorSchemeScope::global:
        return "Global";
    case ColorSchemeScope::children:
        return "Children";
    }
    return {};
}

std::optional<Appearance> colorSchemeValue(ColorScheme scheme)
{
    switch (scheme) {
    case ColorScheme::inherited:
        return std::nullopt;
    case ColorScheme::light:
        return Appearance::light;
    case ColorScheme::dark:
        return Appearance::dark;
    }
    return std::nullopt;
}

} // namespace vitrane::ui
