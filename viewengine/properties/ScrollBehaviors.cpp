#include "viewengine/properties/ScrollBehaviors.h"

#include "viewengine/properties/DisplayNames.h"

namespace vitrane::ui {

std::string_view displayName(ScrollViewTargetBehavior behavior)
{
    static constexpr std::string_view names[] = {"Normal", "Paging", "Snap to Child View"};
    return displayNameIn(names, behavior);
}

} // namespace vitrane::ui
