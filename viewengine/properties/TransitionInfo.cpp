#include "viewengine/properties/TransitionInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

using platform::ui::Transition;

platform::ui::Edge edge(EdgeType edge)
{
    switch (edge) {
    case EdgeType::top:
        return platform::ui::Edge::top;
    case EdgeType::leading:
        return platform::ui::Edge::leading;
    case EdgeType::bottom:
        return platform::ui::Edge::bottom;
    case EdgeType::trailing:
        return platform::ui::Edge::trailing;
    }
    return platform::ui::Edge::bottom;
}

Transition NonAsymmetricTransitionInfo::transition() const
{
    Transition base;
    switch (transitionType) {
    case TransitionType::identity:
        base = Transition::identity();
        break;
    case TransitionType::move:
        base = Transition::move(edge(edgeType));
        break;
    case TransitionType::offset:
        base = Transition::offset(offsetX, offsetY);
        break;
    case TransitionType::opacity:
        base = Transition::opacity();
        break;
    case TransitionType::scale:
        base = Transition::scale(scale, unitPoint(anchor));
        break;
    case TransitionType::slide:
        base = Transition::slide();
        break;
    }
    if (animation.animationType == AnimationInfo::AnimationType::inherited)
        return base;
    return base.animation(animation.animation());
}

std::size_t NonAsymmetricTransitionInfo::hashValue() const
{
    return hashOf(transitionType, edgeType, offsetX, offsetY, scale, anchor, animation);
}

const foundation::coding::RecordCoding<NonAsymmetricTransitionInfo>& NonAsymmetricTransitionInfo::coding()
{
    using namespace foundation::coding;
    using N = NonAsymmetricTransitionInfo;
    static const RecordCoding<N> table(lenient("transitionType", &N::transitionType), lenient("edgeType", &N::edgeType),
        lenient("offsetX", &N::offsetX), lenient("offsetY", &N::offsetY), lenient("scale", &N::scale),
        lenient("anchor", &N::anchor), lenient("animation", &N::animation));
    return table;
}

Transition TransitionInfo::transition() const
{
    if (isAsymmetric)
        return Transition::asymmetric(insertion.transition(), removal.transition());
    return nonAsymmetricTransitionInfo.transition();
}

std::string_view TransitionInfo::title() const
{
    return isAsymmetric ? "Asymmetric" : foundation::rawValue(nonAsymmetricTransitionInfo.transitionType);
}

std::size_t TransitionInfo::hashValue() const
{
    return hashOf(isAsymmetric, nonAsymmetricTransitionInfo, insertion, removal);
}

const foundation::coding::RecordCoding<TransitionInfo>& TransitionInfo::coding()
{
    using namespace foundation::coding;
    using T = TransitionInfo;
    static const RecordCoding<T> table(required("isAsymmetric", &T::isAsymmetric),
        required("nonAsymmetricTransitionInfo", &T::nonAsymmetricTransitionInfo), required("insertion", &T::insertion),
        required("removal", &T::removal));
    return table;
}

std::optional<Transition> combinedTransition(const std::vector<TransitionInfo>& transitions)
{
    if (transitions.empty())
        return std::nullopt;
    Transition result = transitions.front().transition();
    for (std::size_t i = 1; i < transitions.size(); ++i)
        result = result.combined(transitions[i].transition());
    return result;
}

NonAsymmetricTransitionStore::NonAsymmetricTransitionStore(TransitionType transitionType, EdgeType edgeType,
    double offsetX, double offsetY, double scale, UnitPointInfo anchor)
    : transitionType(this, transitionType)
    , edgeType(this, edgeType)
    , offsetX(this, offsetX)
    , offsetY(this, offsetY)
    , scale(this, scale)
    , anchor(this, anchor)
{
}

NonAsymmetricTransitionInfo NonAsymmetricTransitionStore::transitionInfo() const
{
    return {*transitionType, *edgeType, *offsetX, *offsetY, *scale, *anchor, AnimationInfo{}};
}

} // namespace vitrane::ui
