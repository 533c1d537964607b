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

} // namespace vitrane::ui
