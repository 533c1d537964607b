#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace platform::ui {
enum class ContentMode : std::uint8_t;
}

namespace vitrane::ui {

// The class of product image a node is meant for; default: any.
enum class ImageClass { default_, icon, poster, fullBleed };

constexpr auto rawValues(ImageClass)
{
    return foundation::rawValueTable<ImageClass>({{ImageClass::default_, ""}, {ImageClass::icon, "icon"},
        {ImageClass::poster, "poster"}, {ImageClass::fullBleed, "full-bleed"}});
}

// The parts of a node's geometry matched with the views of the same namespace identifier in a transition.
enum class MatchedGeometryProperty { frame, position, size };

constexpr auto rawValues(MatchedGeometryProperty)
{
    using M = MatchedGeometryProperty;
    return foundation::rawValueTable<M>({{M::frame, "frame"}, {M::position, "position"}, {M::size, "size"}});
}

// The scale of a symbol image relative to the text around it.
enum class ImageScale { small, medium, large };
// How smoothly an image is resampled when it is scaled.
enum class ImageInterpolation { none, low, medium, high };
// The button styles a button node can name.
enum class ButtonStyleName { plain, bordered, borderless, link, defaultType };

// The options a node's texts select, each matched exactly; any other text gives the fallback.
// Image scale: "small", "medium", "large"; otherwise medium.
ImageScale imageScaleValue(std::string_view name);
// Interpolation: "none", "low", "medium", "high"; otherwise none.
ImageInterpolation interpolationValue(std::string_view name);
// Content mode: "fill" fill, "none" no content mode, anything else fit.
std::optional<platform::ui::ContentMode> contentModeValue(std::string_view name);
// Rendering mode: only "template" draws the image as a template.
bool isTemplateRenderingMode(std::string_view name);
// Button style: "plain", "bordered", "borderless", "link", "defaultType"; otherwise none.
std::optional<ButtonStyleName> buttonStyleNamed(std::string_view name);

} // namespace vitrane::ui
