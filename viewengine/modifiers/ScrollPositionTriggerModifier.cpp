#include "viewengine/modifiers/ScrollPositionTriggerModifier.h"

#include <utility>

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/actions/ScrollPositionTracker.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/modifiers/PositionProbe.h"

namespace vitrane::ui {

ActionTriggerOnScrollModifier::ActionTriggerOnScrollModifier(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider, const DeviceProperties* device)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
    , device_(device ? device : &DeviceProperties::shared())
{
}

bool ActionTriggerOnScrollModifier::isApplicable() const
{
    return !resolvedScrollPositionActionInfo().positionActions.empty();
}

ScrollPositionActionInfo ActionTriggerOnScrollModifier::resolvedScrollPositionActionInfo() const
{
    return resolvedValue(&ViewData::scrollPositionActionInfo);
}

platform::ui::Size ActionTriggerOnScrollModifier::viewportSize() const
{
    return device_->previewDeviceProperties().get().screenSize();
}

platform::ui::View ActionTriggerOnScrollModifier::body(const platform::ui::View& content) const
{
    return modifierView("ActionTriggerOnScrollModifier", content,
        [self = *this](platform::ui::BodyContext& context, const platform::ui::View& c) {
            // The status and the actions handled for each status belong to the view, not to this
            // evaluation of it.
            const auto tracker = context.state(std::make_shared<ScrollPositionTracker>());
            return watchingGlobalFrame(c, [self, tracker = *tracker](const platform::ui::Rect& frame) {
                tracker->evaluatePosition(frame, self.viewportSize(), self.resolvedScrollPositionActionInfo(),
                    self.settings(), self.provider());
            });
        });
}

} // namespace vitrane::ui
