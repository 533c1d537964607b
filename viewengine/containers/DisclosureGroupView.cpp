#include "viewengine/containers/DisclosureGroupView.h"

#include <algorithm>
#include <utility>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DisclosureGroup.h"
#include "platform/ui/controls/Tint.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/DisclosureGroupViewStyle.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

namespace {

using SubView = DisclosureGroupViewDataConfigurator::DisclousreGroupSubView;

std::shared_ptr<ViewData> subView(const ViewData& node, SubView which)
{
    return DisclosureGroupViewDataConfigurator::SubViewProvider().view(which, node);
}

// Reports through the marker the analytics front expects of interactive views.
struct ExpansionEvents final : Interactable { };

} // namespace

std::shared_ptr<ViewData> DisclosureGroupView::titleNode(const ViewData& node, bool revealDetails)
{
    auto preferred = subView(node, revealDetails ? SubView::expandedTitle : SubView::collapsedTitle);
    if (!preferred->views().empty())
        return preferred;
    return subView(node, revealDetails ? SubView::collapsedTitle : SubView::expandedTitle);
}

void DisclosureGroupView::trackExpansionUserEvents(
    bool revealDetails, const ViewData& node, const ContentProvider& contentProvider)
{
    const auto events = resolvedValue(node, &ViewData::userEvents, contentProvider);
    const auto trigger = revealDetails ? UserEventTrigger::expanded : UserEventTrigger::collapsed;
    const auto first = std::find_if(
        events.begin(), events.end(), [trigger](const UserEvent& event) { return event.eventTrigger == trigger; });
    if (first != events.end())
        ExpansionEvents().trackUserEvent(*first, node, contentProvider);
}

platform::ui::View DisclosureGroupView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    using namespace platform::ui;
    const auto revealDetails = context.state<bool>(false);
    const bool open = *revealDetails;
    const auto isExpanded = revealDetails.binding();

    const auto animation = resolvedValue(*data_, &ViewData::expansionAnimationInfo, *contentProvider_).animation();
    // A plain button takes no keyboard focus here, so the title row stays out of the focus order.
    View title = buttonStyle(
        Button(compositeView(titleNode(*data_, open), contentProvider_),
            [revealDetails, animation] { withAnimation(animation, [&] { revealDetails.set(!*revealDetails); }); }),
        ButtonStyle::plain());
    title = disclosureScreenReader(title, *settings, open, *data_, *contentProvider_);

    View group
        = DisclosureGroup(title, isExpanded, compositeView(subView(*data_, SubView::contentView), contentProvider_));
    if (const auto color = resolvedNodeColor(*data_, *contentProvider_))
        group = group.background(View(*color), Alignment::center());
    group = applyCommonViewBehaviour(group, data_, contentProvider_, settings);
    group = group.onChange<bool>(open, [data = data_, provider = contentProvider_](const bool&, const bool& now) {
        trackExpansionUserEvents(now, *data, *provider);
    });
    group = stateChangeActions(group, data_, isExpanded);

    const auto configuration = resolvedValue(*data_, &ViewData::disclosureGroupConfiguration, *contentProvider_);
    if (configuration.style == DisclosureGroupViewStyle::default_) {
        const auto tintColor = resolvedValue(
            *data_, [this](const ViewData& each) { return each.tintColor().color(*contentProvider_); },
            *contentProvider_);
        return tint(group, tintColor.value_or(Color::accentColor()));
    }
    return disclosureGroupStyle(group,
        std::make_shared<CustomDisclosureGroupStyle>(
            compositeView(subView(*data_, SubView::accessoryView), contentProvider_), configuration));
}

} // namespace vitrane::ui
