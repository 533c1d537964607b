#include "content/productcomponents/ScrollTargetModifiers.h"

#include "content/providers/PackageContentProvider.h"
#include "platform/ui/description/ScrollBehavior.h"

namespace vitrane::core::detail {

const ui::ContentProvider& variationFace(const PackageContentProvider& provider)
{
    return *provider.contentProvider();
}

platform::ui::View applyingScrollTarget(const platform::ui::View& content, ui::ScrollViewTargetBehavior behavior)
{
    switch (behavior) {
    case ui::ScrollViewTargetBehavior::normal:
        break;
    case ui::ScrollViewTargetBehavior::paging:
        return platform::ui::scrollTargetBehavior(content, platform::ui::ScrollTargetBehavior::paging());
    case ui::ScrollViewTargetBehavior::viewAligned:
        return platform::ui::scrollTargetBehavior(content,
            platform::ui::ScrollTargetBehavior::viewAligned(
                platform::ui::ScrollTargetBehavior::LimitBehavior::automatic));
    }
    return content;
}

platform::ui::View applyingScrollTargetLayout(const platform::ui::View& content, ui::ScrollViewTargetBehavior behavior)
{
    if (behavior == ui::ScrollViewTargetBehavior::viewAligned)
        return platform::ui::scrollTargetLayout(content, true);
    return content;
}

} // namespace vitrane::core::detail
