#include "viewengine/modifiers/ContentMarginsModifier.h"

#include "platform/ui/description/ScrollBehavior.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ContentMargin.h"

namespace vitrane::ui {

namespace {

platform::ui::EdgeInsets insets(const PaddingInfo& margin)
{
    if (margin.allAroundPadding > 0)
        return platform::ui::EdgeInsets::all(margin.allAroundPadding);
    return {margin.top, margin.leading, margin.bottom, margin.trailing};
}

platform::ui::ContentMarginPlacement placement(ContentMargin::MarginPlacement placement)
{
    switch (placement) {
    case ContentMargin::MarginPlacement::automatic:
        break;
    case ContentMargin::MarginPlacement::scrollContent:
        return platform::ui::ContentMarginPlacement::scrollContent;
    case ContentMargin::MarginPlacement::scrollIndicators:
        return platform::ui::ContentMarginPlacement::scrollIndicators;
    }
    return platform::ui::ContentMarginPlacement::automatic;
}

} // namespace

bool ContentMarginsModifier::isApplicable() const
{
    return insets(resolvedValue(&ViewData::contentMargin).margin)
        != insets(ViewData::defaultNode().contentMargin().margin);
}

platform::ui::View ContentMarginsModifier::body(const platform::ui::View& content) const
{
    if (!isApplicable())
        return content;
    return platform::ui::contentMargins(
        content, insets(resolvedValue(&ViewData::contentMargin).margin), placement(node()->contentMargin().placement));
}

} // namespace vitrane::ui
