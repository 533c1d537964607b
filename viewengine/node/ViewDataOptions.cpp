#include "viewengine/node/ViewDataOptions.h"

#include "platform/ui/description/Modifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AlignmentNames.h"

namespace vitrane::ui {

platform::ui::Alignment alignmentValue(const ViewData& node)
{
    return alignmentFromName(node.alignment());
}

platform::ui::HorizontalAlignment horizontalAlignmentValue(const ViewData& node)
{
    return horizontalAlignmentFromName(node.horizontalAlignment());
}

platform::ui::VerticalAlignment verticalAlignmentValue(const ViewData& node)
{
    return verticalAlignmentFromName(node.verticalAlignment());
}

platform::ui::HorizontalAlignment accessibilityContainerHorizontalAlignment(const ViewData& node)
{
    return horizontalAlignmentFromName(node.accessibilityContainerAlignment());
}

platform::ui::VerticalAlignment accessibilityContainerVerticalAlignment(const ViewData& node)
{
    return verticalAlignmentFromName(node.accessibilityContainerAlignment());
}

ImageScale imageScaleValue(const ViewData& node)
{
    return imageScaleValue(node.imageScale());
}

ImageInterpolation interpolationValue(const ViewData& node)
{
    return interpolationValue(node.interpolation());
}

std::optional<platform::ui::ContentMode> contentModeValue(const ViewData& node)
{
    return contentModeValue(node.contentMode());
}

bool isTemplateRenderingMode(const ViewData& node)
{
    return isTemplateRenderingMode(node.renderingMode());
}

std::optional<DatePickerComponents> datePickerComponents(const ViewData& node)
{
    return datePickerComponents(node.dateComponents());
}

std::optional<ClosedRange<double>> valueRange(const ViewData& node)
{
    return valueRange(node.rangeStart(), node.rangeEnd());
}

bool isPlainButton(const ViewData& node)
{
    return node.viewType() == ViewType::button && !node.showModal() && !node.showAlert() && !node.showPopover()
        && !node.openExternalApp();
}

std::optional<platform::ui::MatchedGeometryProperties> matchedGeometryEffectProperties(const ViewData& node)
{
    using platform::ui::MatchedGeometryProperties;
    bool position = false, size = false;
    for (const MatchedGeometryProperty property : node.matchedGeometryProperties()) {
        position = position || property != MatchedGeometryProperty::size;
        size = size || property != MatchedGeometryProperty::position;
    }
    if (position && size)
        return MatchedGeometryProperties::frame;
    if (position)
        return MatchedGeometryProperties::position;
    if (size)
        return MatchedGeometryProperties::size;
    return std::nullopt;
}

} // namespace vitrane::ui
