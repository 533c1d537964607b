#include "viewengine/properties/ImageOptions.h"

#include "platform/ui/description/Modifier.h"
#include "viewengine/properties/NamedValues.h"

namespace vitrane::ui {

ImageScale imageScaleValue(std::string_view name)
{
    static constexpr std::pair<std::string_view, ImageScale> names[]
        = {{"small", ImageScale::small}, {"medium", ImageScale::medium}, {"large", ImageScale::large}};
    return valueNamed(names, name).value_or(ImageScale::medium);
}

ImageInterpolation interpolationValue(std::string_view name)
{
    static constexpr std::pair<std::string_view, ImageInterpolation> names[] = {{"none", ImageInterpolation::none},
        {"low", ImageInterpolation::low}, {"medium", ImageInterpolation::medium}, {"high", ImageInterpolation::high}};
    return valueNamed(names, name).value_or(ImageInterpolation::none);
}

std::optional<platform::ui::ContentMode> contentModeValue(std::string_view name)
{
    if (name == "fill")
        return platform::ui::ContentMode::fill;
    if (name == "none")
        return std::nullopt;
    return platform::ui::ContentMode::fit;
}

bool isTemplateRenderingMode(std::string_view name)
{
    return name == "template";
}

std::optional<ButtonStyleName> buttonStyleNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, ButtonStyleName> names[] = {{"plain", ButtonStyleName::plain},
        {"bordered", ButtonStyleName::bordered}, {"borderless", ButtonStyleName::borderless},
        {"link", ButtonStyleName::link}, {"defaultType", ButtonStyleName::defaultType}};
    return valueNamed(names, name);
}

} // namespace vitrane::ui
