#include "viewengine/properties/TextAlignmentOption.h"

#include <algorithm>

#include "platform/ui/description/Modifier.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/properties/SizeCategories.h"

namespace vitrane::ui {

using platform::ui::ContentSizeCategory;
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
    std::optional<ContentSizeCategory> threshold, std::optional<ContentSizeCategory> sizeCategory)
{
    // A category beyond the known ones is larger than all of them as the reader's size, and a
    // threshold that no size exceeds.
    const auto& known = allContentSizeCategories();
    const auto isKnown
        = [&](ContentSizeCategory category) { return std::find(known.begin(), known.end(), category) != known.end(); };
    if (!threshold || !sizeCategory || !isKnown(*threshold))
        return textAlignment(alignment);
    // The known categories are declared from the smallest text size to the largest.
    if (!isKnown(*sizeCategory) || *sizeCategory > *threshold)
        return textAlignment(accessibilityAlignment);
    return textAlignment(alignment);
}

} // namespace vitrane::ui
