#include "viewengine/modifiers/AppearanceAnimationModifiers.h"

#include <algorithm>
#include <utility>

#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/modifiers/PositionProbe.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/PointInfo.h"
#include "viewengine/properties/ScaleInfo.h"

namespace vitrane::ui {

using platform::ui::BodyContext;
using platform::ui::State;
using platform::ui::View;

namespace {

// The look reads the node and its state property: both re-evaluate the entrance when they change.
void observeNodeAndSettings(BodyContext& context, const QVModifierWithSettings& modifier)
{
    context.dependOn(*modifier.node());
    if (modifier.settings())
        context.dependOn(*modifier.settings());
}

// Within this band below the threshold a view that has not appeared yet animates in; further
// down it is taken as already there.
constexpr double entranceBand = 10;

void evaluateScrollPosition(const AnimateOnScrollModifier& modifier, double minY, const State<bool>& viewHasAppeared,
    const State<double>& opacity)
{
    const auto info = modifier.resolvedValue(&ViewData::animationInfo);
    const double threshold = info.scrollFromBottomThreshold;
    if (info.scrollFromBottomIsInteractive) {
        opacity.set(AnimateOnScrollModifier::interactiveOpacity(minY, threshold));
        return;
    }
    if (minY >= threshold + entranceBand) {
        viewHasAppeared.set(true);
    } else if (minY > threshold && !*viewHasAppeared) {
        platform::ui::withAnimation(modifier.appearAnimation(), [&] { viewHasAppeared.set(true); });
    }
}

} // namespace

AppearanceAnimationModifier::AppearanceAnimationModifier(AnimationInfo::AnimateOnAppearType type,
    bool accessibilityEnabled, std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
    , type_(type)
    , accessibilityEnabled_(accessibilityEnabled)
{
}

bool AppearanceAnimationModifier::shouldAnimate() const
{
    const auto info = resolvedValue(&ViewData::animationInfo);
    if (accessibilityEnabled_ && info.disableForAccessibility)
        return false;
    return info.animateOnAppear && info.animateOnAppearType == type_;
}

View AppearanceAnimationModifier::look(const View& content, bool viewHasAppeared) const
{
    const auto info = resolvedValue(&ViewData::animationInfo);
    const auto scaleInfo = resolvedValue(&ViewData::scaleInfo);
    const auto anchor = scaleInfo.anchor ? unitPoint(*scaleInfo.anchor) : platform::ui::UnitPoint::center();
    if (!viewHasAppeared)
        return content.offset(info.offset.x, info.offset.y).opacity(info.opacity).scaleEffect(info.scale, anchor);

    const auto state = stateProperty();
    const auto offset = effectiveOffset(data(), state.get(), contentProvider());
    const double restingScale = state && state->data.scaleEffectValue ? *state->data.scaleEffectValue : scaleInfo.scale;
    return content.offset(offset.x, offset.y)
        .opacity(effectiveOpacity(data(), state.get(), contentProvider()))
        .scaleEffect(restingScale, anchor);
}

platform::ui::Animation AppearanceAnimationModifier::appearAnimation() const
{
    // Neither inherited nor none describes an animation; an entrance always moves, so those take
    // the standard one.
    return resolvedValue(&ViewData::animateOnAppearAnimationInfo)
        .animation()
        .value_or(platform::ui::Animation::standard());
}

AnimateOnViewLoadModifier::AnimateOnViewLoadModifier(bool accessibilityEnabled,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider)
    : AppearanceAnimationModifier(AnimationInfo::AnimateOnAppearType::viewLoad, accessibilityEnabled,
        std::move(settings), std::move(data), std::move(contentProvider))
{
}

View AnimateOnViewLoadModifier::body(const View& content) const
{
    if (!shouldAnimate())
        return content;
    return modifierView("AnimateOnViewLoadModifier", content, [self = *this](BodyContext& context, const View& c) {
        observeNodeAndSettings(context, self);
        const auto viewHasAppeared = context.state<bool>(false);
        if (!self.shouldAnimate())
            return c;
        return self.look(c, *viewHasAppeared)
            .onAppear([self, viewHasAppeared] {
                platform::ui::withAnimation(self.appearAnimation(), [&] { viewHasAppeared.set(true); });
            })
            .onDisappear([self, viewHasAppeared] {
                if (!self.resolvedValue(&ViewData::animationInfo).onlyAnimateOnce)
                    viewHasAppeared.set(false);
            });
    });
}

AnimateOnScrollModifier::AnimateOnScrollModifier(bool accessibilityEnabled, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : AppearanceAnimationModifier(AnimationInfo::AnimateOnAppearType::scrollFromBottom, accessibilityEnabled,
        std::move(settings), std::move(data), std::move(contentProvider))
{
}

View AnimateOnScrollModifier::body(const View& content) const
{
    if (!shouldAnimate())
        return content;
    return modifierView("AnimateOnScrollModifier", content, [self = *this](BodyContext& context, const View& c) {
        observeNodeAndSettings(context, self);
        const auto viewHasAppeared = context.state<bool>(false);
        const auto opacity = context.state<double>(0.0);
        if (!self.shouldAnimate())
            return c;
        const bool interactive = self.resolvedValue(&ViewData::animationInfo).scrollFromBottomIsInteractive;
        const View looked = interactive ? c.opacity(*opacity) : self.look(c, *viewHasAppeared);
        return watchingGlobalFrame(looked, [self, viewHasAppeared, opacity](const platform::ui::Rect& frame) {
            evaluateScrollPosition(self, frame.minY(), viewHasAppeared, opacity);
        });
    });
}

double AnimateOnScrollModifier::interactiveOpacity(double minY, double threshold)
{
    if (!(minY < threshold + threshold))
        return 1.0;
    // Rising from the window's top to the threshold; a threshold of 0 or less has no such rise.
    if (threshold < 0)
        return 1.0;
    if (threshold == 0)
        return minY < 0 ? 0.0 : 1.0;
    const double opacity = minY / threshold;
    return opacity > 0 ? std::min(1.0, opacity) : 0.0;
}

View appearanceAnimation(const View& content, bool accessibilityEnabled, std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    // The node's own stored choice decides, not its variations: one of the two is always applied
    // and each leaves the content alone unless its own kind is asked for.
    if (data->animationInfo().animateOnAppearType == AnimationInfo::AnimateOnAppearType::scrollFromBottom) {
        return AnimateOnScrollModifier(
            accessibilityEnabled, std::move(settings), std::move(data), std::move(contentProvider))
            .body(content);
    }
    return AnimateOnViewLoadModifier(
        accessibilityEnabled, std::move(settings), std::move(data), std::move(contentProvider))
        .body(content);
}

} // namespace vitrane::ui
