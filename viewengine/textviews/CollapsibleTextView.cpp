#include "viewengine/textviews/CollapsibleTextView.h"

#include <utility>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/ClippedModifier.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/properties/AnimationInfo.h"

namespace vitrane::ui {

using platform::ui::View;

CollapsibleTextView::CollapsibleTextView(
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

bool CollapsibleTextView::isExpandedTextEmpty() const
{
    const auto extra = data_->child(1);
    if (extra->content().empty())
        return true;
    return formatTextValue(*extra, {}, *contentProvider_).empty();
}

void CollapsibleTextView::trackExpansionChange(bool isExpanded) const
{
    const auto trigger = isExpanded ? UserEventTrigger::expanded : UserEventTrigger::collapsed;
    const std::vector<UserEvent> events = resolvedValue(*data_, &ViewData::userEvents, *contentProvider_);
    for (const auto& event : events) {
        if (event.eventTrigger == trigger) {
            trackUserEvent(event, *data_, *contentProvider_);
            return;
        }
    }
}

View CollapsibleTextView::body(platform::ui::BodyContext& context) const
{
    context.dependOn(*data_);
    const auto settings = context.environment<CompositeSettingsKey>();
    const auto expanded = context.state<bool>(false);
    const auto resolved = [&](auto read) { return resolvedValue(*data_, read, *contentProvider_); };

    std::vector<View> rows{compositeView(data_->child(0), contentProvider_)};
    if (*expanded)
        rows.push_back(compositeView(data_->child(1), contentProvider_));
    if (!isExpandedTextEmpty()) {
        auto toggle = [node = data_, contentProvider = contentProvider_, expanded] {
            // The animation the node names at the moment of the tap; none and inherited give none.
            const auto animation
                = resolvedValue(*node, &ViewData::expansionAnimationInfo, *contentProvider).animation();
            platform::ui::withAnimation(animation, [&] { expanded.set(!*expanded); });
        };
        const View label = compositeView(data_->child(*expanded ? 3 : 2), contentProvider_);
        rows.push_back(platform::ui::buttonStyle(
            platform::ui::Button(label, std::move(toggle)), platform::ui::ButtonStyle::plain()));
    }
    View view = platform::ui::VStack(resolved([](const ViewData& node) { return horizontalAlignmentValue(node); }),
        resolved(&ViewData::spacing), std::move(rows));
    view = clippedModifier(view, data_, contentProvider_);
    view = stateChangeActions(view, data_, expanded.binding());
    view = applyCommonViewBehaviour(view, data_, contentProvider_, settings);
    return view.onChange<bool>(
        *expanded, [self = std::make_shared<const CollapsibleTextView>(*this)](const bool&, const bool& now) {
            self->trackExpansionChange(now);
        });
}

} // namespace vitrane::ui
