#include "viewengine/modifiers/CascadeAnimationModifier.h"

#include <cmath>
#include <utility>

#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/modifiers/PositionProbe.h"
#include "viewengine/modifiers/QVModifier.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CascadeAnimationController.h"

namespace vitrane::ui {

using platform::ui::State;
using platform::ui::View;

namespace {

// A container's cascade and the children of its own that apply it to their entries.
struct HandedCascade {
    CascadeAnimationModifier cascade;
    std::vector<std::shared_ptr<const ViewData>> children;
};

struct HandedCascadeKey {
    using Value = std::shared_ptr<const HandedCascade>;
    static constexpr const char* name = "handedCascade";
    static Value defaultValue() { return nullptr; }
};

struct CascadeState {
    State<bool> viewHasAppeared;
    State<std::optional<foundation::UUID>> animationHandle;
};

void checkCascadePosition(const CascadeAnimationInfo& info, CascadeAnimationController& controller,
    const CascadeState& state, const platform::ui::Rect& frame)
{
    const double maxY = frame.maxY();
    if (maxY > info.bottomThreshold && !*state.viewHasAppeared && !*state.animationHandle) {
        const auto xOrder = CascadeAnimationModifier::orderValue(frame.minX());
        const auto yOrder = CascadeAnimationModifier::orderValue(frame.minY());
        // A place that has no order cannot take its turn; such a child keeps waiting.
        if (xOrder && yOrder) {
            state.animationHandle.set(controller.addTask(*xOrder, *yOrder, info.animationInfo.animation(),
                [appeared = state.viewHasAppeared] { appeared.set(true); }));
        }
    }
    if (info.shouldReplay && *state.viewHasAppeared && info.bottomThreshold > maxY) {
        state.viewHasAppeared.set(false);
        state.animationHandle.set(std::nullopt);
    }
}

} // namespace

CascadeAnimationModifier::CascadeAnimationModifier(CascadeAnimationInfo cascadeAnimationInfo,
    std::shared_ptr<CascadeAnimationController> controller, bool animatePastTopThreshold, bool viewHasAppeared,
    std::optional<foundation::UUID> animationHandle)
    : cascadeAnimationInfo_(std::move(cascadeAnimationInfo))
    , controller_(std::move(controller))
    , animatePastTopThreshold_(animatePastTopThreshold)
    , initialViewHasAppeared_(viewHasAppeared)
    , initialAnimationHandle_(animationHandle)
{
}

View CascadeAnimationModifier::body(const View& content) const
{
    if (!cascadeAnimationInfo_.isEnabled || !controller_)
        return content;
    return modifierView(
        "CascadeAnimationModifier", content, [self = *this](platform::ui::BodyContext& context, const View& c) {
            const CascadeState state{context.state<bool>(self.initialViewHasAppeared_),
                context.state<std::optional<foundation::UUID>>(self.initialAnimationHandle_)};
            const auto& info = self.cascadeAnimationInfo_;
            const bool appeared = *state.viewHasAppeared;
            // The watch moves with the child, so that it sees the child where it is drawn.
            const View faded = c.opacity(appeared ? 1.0 : info.startingOpacity);
            return watchingGlobalFrame(faded,
                [info, controller = self.controller_, state](
                    const platform::ui::Rect& frame) { checkCascadePosition(info, *controller, state, frame); })
                .offset(0, appeared ? 0 : info.startingYOffset);
        });
}

std::optional<std::int64_t> CascadeAnimationModifier::orderValue(double coordinate)
{
    // 2^63: the first value past the range; -2^63 itself still fits.
    constexpr double limit = 9223372036854775808.0;
    const double whole = std::trunc(coordinate);
    if (!std::isfinite(whole) || whole >= limit || whole < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

View cascadeAnimationModifier(const View& child, CascadeAnimationInfo cascadeAnimationInfo,
    std::shared_ptr<CascadeAnimationController> controller, bool animatePastTopThreshold)
{
    return CascadeAnimationModifier(std::move(cascadeAnimationInfo), std::move(controller), animatePastTopThreshold)
        .body(child);
}

bool joinsEnclosingContainer(const ViewData& node)
{
    return node.viewType() == ViewType::repeatingView;
}

View containerCascadeChild(const CascadeAnimationModifier& cascade, const ViewData& childNode, const View& childView)
{
    return joinsEnclosingContainer(childNode) ? childView : cascade.body(childView);
}

View handingCascadeToJoiningChildren(const View& container, const CascadeAnimationModifier& cascade,
    const std::vector<std::shared_ptr<ViewData>>& children)
{
    if (!cascade.cascadeAnimationInfo().isEnabled || !cascade.controller())
        return container;
    auto handed = std::make_shared<HandedCascade>(HandedCascade{cascade, {}});
    for (const auto& child : children) {
        if (child && joinsEnclosingContainer(*child))
            handed->children.push_back(child);
    }
    // Most containers have no such child and keep their children's environment as it was.
    if (handed->children.empty())
        return container;
    return container.environment<HandedCascadeKey>(std::move(handed));
}

std::optional<CascadeAnimationModifier> enclosingContainerCascade(
    const platform::ui::BodyContext& context, const ViewData& node)
{
    // The value reaches the whole subtree; only the container's own children take it.
    const auto handed = context.environment<HandedCascadeKey>();
    if (!handed)
        return std::nullopt;
    for (const auto& child : handed->children) {
        if (child.get() == &node)
            return handed->cascade;
    }
    return std::nullopt;
}

} // namespace vitrane::ui
