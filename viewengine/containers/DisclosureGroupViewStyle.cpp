#include "viewengine/containers/DisclosureGroupViewStyle.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataAccessibility.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/AccessibilityInfo.h"

namespace vitrane::ui {

namespace {

using platform::ui::View;

// A stack of two views, centred, with the default spacing.
View pair(bool vertical, View first, View second)
{
    std::vector<View> views{std::move(first), std::move(second)};
    if (vertical)
        return platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, std::move(views));
    return platform::ui::HStack(platform::ui::VerticalAlignment::center, std::nullopt, std::move(views));
}

} // namespace

CustomDisclosureGroupStyle::CustomDisclosureGroupStyle(
    platform::ui::View accessoryView, DisclosureGroupConfiguration styleConfiguration)
    : accessoryView_(std::move(accessoryView))
    , styleConfiguration_(styleConfiguration)
{
}

platform::ui::View CustomDisclosureGroupStyle::makeBody(
    const platform::ui::DisclosureGroupStyleConfiguration& configuration, platform::ui::BodyContext& /*context*/) const
{
    using namespace platform::ui;
    const bool expanded = configuration.isExpanded.get();
    const View accessory = accessoryView_.rotationEffect(
        Angle::fromDegrees(expanded ? styleConfiguration_.accessoryViewRotationAngle : 0), UnitPoint::center());

    View row;
    switch (styleConfiguration_.labelPosition) {
    case DisclosureGroupLabelPosition::trailing:
        row = pair(false, configuration.label, accessory);
        break;
    case DisclosureGroupLabelPosition::leading:
        row = pair(false, accessory, configuration.label);
        break;
    case DisclosureGroupLabelPosition::top:
        row = pair(true, accessory, configuration.label);
        break;
    case DisclosureGroupLabelPosition::bottom:
        row = pair(true, configuration.label, accessory);
        break;
    }
    const auto isExpanded = configuration.isExpanded;
    const View header = buttonStyle(Button(row.contentShape(Shape::rectangle()),
                                        [isExpanded] { withAnimation([&] { isExpanded.set(!isExpanded.get()); }); }),
        ButtonStyle::plain())
                            .accessibilityRemoveTraits("isButton");
    if (!expanded)
        return header;

    const View& content = configuration.content;
    switch (styleConfiguration_.expansionLayout) {
    case DisclosureGroupExpansionLayout::bottom:
        return pair(true, header, content);
    case DisclosureGroupExpansionLayout::top:
        return pair(true, content, header);
    case DisclosureGroupExpansionLayout::leading:
        return pair(false, content, header);
    case DisclosureGroupExpansionLayout::trailing:
        break;
    }
    return pair(false, header, content);
}

platform::ui::View disclosureScreenReader(const platform::ui::View& title, const CompositeSettings& settings,
    bool isExpanded, const ViewData& data, const ContentProvider& contentProvider)
{
    // Both descriptions are resolved every time, so a variation of either takes effect at once.
    const auto normal = resolvedValue(data, &ViewData::accessibilityInfo, contentProvider);
    const auto alternate = resolvedValue(data, &ViewData::altStateAccessibilityInfo, contentProvider);
    const auto& info = isExpanded ? alternate : normal;
    const auto label = boundLabel(info, data, contentProvider, settings.stateProperties).value_or("");
    const auto hint = boundHint(info, data, contentProvider, settings.stateProperties).value_or("");
    auto view = title;
    if (!label.empty())
        view = view.accessibilityLabel(label);
    if (!hint.empty())
        view = view.accessibilityHint(hint);
    return view;
}

} // namespace vitrane::ui
