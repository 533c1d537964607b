#include "viewengine/properties/CascadeAnimationInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t CascadeAnimationInfo::hashValue() const
{
    return hashOf(isEnabled, disableForScreenReader, shouldReplay, startingYOffset, startingOpacity, delay,
        bottomThreshold, topThreshold, animationInfo);
}

const foundation::coding::RecordCoding<CascadeAnimationInfo>& CascadeAnimationInfo::coding()
{
    using namespace foundation::coding;
    using C = CascadeAnimationInfo;
    static const RecordCoding<C> table(lenient("isEnabled", &C::isEnabled),
        lenient("disableForScreenReader", &C::disableForScreenReader), lenient("shouldReplay", &C::shouldReplay),
        lenient("startingYOffset", &C::startingYOffset), lenient("startingOpacity", &C::startingOpacity),
        lenient("delay", &C::delay), lenient("bottomThreshold", &C::bottomThreshold),
        lenient("topThreshold", &C::topThreshold), lenient("animationInfo", &C::animationInfo));
    return table;
}

} // namespace vitrane::ui
