#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/graphics/Transition.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/UnitPointInfo.h"

namespace vitrane::ui {

// Which transition a description builds. The raw values double as the builder's labels.
enum class TransitionType { identity, move, offset, opacity, scale, slide };

constexpr auto rawValues(TransitionType)
{
    using T = TransitionType;
    return foundation::rawValueTable<T>({{T::identity, "Identity"}, {T::move, "Move"}, {T::offset, "Offset"},
        {T::opacity, "Opacity"}, {T::scale, "Scale"}, {T::slide, "Slide"}});
}

// The edge a move transition comes from and goes to.
enum class EdgeType { top, leading, bottom, trailing };

constexpr auto rawValues(EdgeType)
{
    return foundation::rawValueTable<EdgeType>({{EdgeType::top, "Top"}, {EdgeType::leading, "Leading"},
        {EdgeType::bottom, "Bottom"}, {EdgeType::trailing, "Trailing"}});
}

platform::ui::Edge edge(EdgeType edge);

// One transition used for both insertion and removal, with its own animation. Fields the type
// does not use are kept and written all the same.
struct NonAsymmetricTransitionInfo {
    TransitionType transitionType = TransitionType::opacity;
    EdgeType edgeType = EdgeType::bottom;
    double offsetX = 0;
    double offsetY = 0;
    double scale = 0;
    UnitPointInfo anchor = UnitPointInfo::zero;
    AnimationInfo animation;

    // The transition of the type; with an inherited animation it follows whatever animation
    // surrounds the change, otherwise it carries its own (none: not animated at all).
    platform::ui::Transition transition() const;

    bool operator==(const NonAsymmetricTransitionInfo&) const = default;
    std::size_t hashValue() const;

    // Each key falls back to its default on its own; all seven are written.
    static const foundation::coding::RecordCoding<NonAsymmetricTransitionInfo>& coding();
};

// How a node's view enters and leaves: one transition for both, or (asymmetric) one for
// insertion and one for removal. All three descriptions are kept, compared and written, also
// those that do not count.
struct TransitionInfo {
    bool isAsymmetric = false;
    NonAsymmetricTransitionInfo nonAsymmetricTransitionInfo;
    NonAsymmetricTransitionInfo insertion;
    NonAsymmetricTransitionInfo removal;

    platform::ui::Transition transition() const;
    // "Asymmetric", or the raw value of the symmetric description's type.
    std::string_view title() const;

    bool operator==(const TransitionInfo&) const = default;
    std::size_t hashValue() const;

    // All four keys are required: a missing key or a value of the wrong kind fails the whole
    // description (and, in a node, its whole list).
    static const foundation::coding::RecordCoding<TransitionInfo>& coding();
};

// The transitions of a list taking effect together, in list order; none for an empty list.
std::optional<platform::ui::Transition> combinedTransition(const std::vector<TransitionInfo>& transitions);

// The builder's editing state of one symmetric transition. A write announces the change to the
// store's observers before the value is stored.
class NonAsymmetricTransitionStore : public platform::ObservableObject {
public:
    NonAsymmetricTransitionStore(TransitionType transitionType, EdgeType edgeType, double offsetX, double offsetY,
        double scale, UnitPointInfo anchor);

    platform::Published<TransitionType> transitionType;
    platform::Published<EdgeType> edgeType;
    platform::Published<double> offsetX;
    platform::Published<double> offsetY;
    platform::Published<double> scale;
    platform::Published<UnitPointInfo> anchor;

    // The description of the current values, with the default animation.
    NonAsymmetricTransitionInfo transitionInfo() const;
};

} // namespace vitrane::ui
