#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/ui/description/View.h"
#include "viewengine/properties/CascadeAnimationInfo.h"

namespace platform::ui {
class BodyContext;
}

namespace vitrane::ui {

class CascadeAnimationController;
class ViewData;

// One child's half of a container's cascade: the child is drawn shifted down and faded until its
// turn, then eases into place with the cascade's animation. Once the child's bottom has come
// below the cascade's bottom threshold in the window, it queues its appearance with the
// container's controller, which releases the children in reading order. With replay, a child
// whose bottom goes back above the threshold starts over.
class CascadeAnimationModifier {
public:
    // `viewHasAppeared` and `animationHandle` are the child's starting state.
    CascadeAnimationModifier(CascadeAnimationInfo cascadeAnimationInfo,
        std::shared_ptr<CascadeAnimationController> controller, bool animatePastTopThreshold,
        bool viewHasAppeared = false, std::optional<foundation::UUID> animationHandle = std::nullopt);

    const CascadeAnimationInfo& cascadeAnimationInfo() const { return cascadeAnimationInfo_; }
    const std::shared_ptr<CascadeAnimationController>& controller() const { return controller_; }
    bool animatePastTopThreshold() const { return animatePastTopThreshold_; }

    // The child with the cascade's look and position watch; unchanged when the cascade is off.
    platform::ui::View body(const platform::ui::View& content) const;

    // A window coordinate as a place in the cascade's order: truncated toward zero; none when it is
    // not a number or does not fit in 64 bits.
    static std::optional<std::int64_t> orderValue(double coordinate);

private:
    CascadeAnimationInfo cascadeAnimationInfo_;
    std::shared_ptr<CascadeAnimationController> controller_;
    bool animatePastTopThreshold_;
    bool initialViewHasAppeared_;
    std::optional<foundation::UUID> initialAnimationHandle_;
};

// The child view with the cascade applied.
platform::ui::View cascadeAnimationModifier(const platform::ui::View& child, CascadeAnimationInfo cascadeAnimationInfo,
    std::shared_ptr<CascadeAnimationController> controller, bool animatePastTopThreshold);

// A container's cascade reaches the entries of a child whose entries join the container (a
// repeating node's entries become the container's own children): wrapped as a whole, such a
// child would lay its entries out as one block of its own, so it stays bare and each of its
// entries takes the cascade instead.

// Whether the node's view hands its entries on to the enclosing container.
bool joinsEnclosingContainer(const ViewData& node);

// A container's child view with the container's cascade: a child that joins the container bare.
platform::ui::View containerCascadeChild(
    const CascadeAnimationModifier& cascade, const ViewData& childNode, const platform::ui::View& childView);

// The container with its cascade handed to those of the children that join it.
platform::ui::View handingCascadeToJoiningChildren(const platform::ui::View& container,
    const CascadeAnimationModifier& cascade, const std::vector<std::shared_ptr<ViewData>>& children);

// The cascade that each entry of a joining node takes from the container holding the node; none
// when the node is not a child of a cascading container.
std::optional<CascadeAnimationModifier> enclosingContainerCascade(
    const platform::ui::BodyContext& context, const ViewData& node);

} // namespace vitrane::ui
