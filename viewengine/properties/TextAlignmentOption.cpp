#include "viewengine/properties/TextAlignmentOption.h"

#include "platform/ui/description/Modifier.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace vitrane::ui {

using platform::ui::TextAlignment;

TextAlignment textAlignment(TextAlignmentOption option)
{
    switch (option) {
    case TextAlignmentOption::center:
        return TextAlignment::center;
    case TextAlignmentOption::trailing:
        return TextAlignment::trailing;
    case TextAlignmentOption::leading:
        return TextAlignment::leading;
    }
    return TextAlignment::leading;
}

TextAlignment effectiveMultilineTextAlignment(TextAlignmentOption alignment, TextAlignmentOption accessibilityAlignment,
    std::optional<platform::ui::ContentSizeCategory> threshold,
    std::optional<platform::ui::ContentSizeCategory> sizeCategory)
{
    // The categories are declared from the smallest text size to the largest.
    if (threshold && sizeCategory && *sizeCategory > *threshold)
        return textAlignment(accessibilityAlignment);
    return textAlignment(alignment);
}

} // namespace vitrane::ui
