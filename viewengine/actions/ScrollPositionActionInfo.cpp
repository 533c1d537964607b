#include "viewengine/actions/ScrollPositionActionInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/AxisCoding.h"
#include "viewengine/properties/DisplayNames.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::string_view displayName(ScrollPositionAction::ScreenEdge edge)
{
    static constexpr std::string_view names[] = {"Top", "Bottom", "Leading", "Trailing"};
    return displayNameIn(names, edge);
}

std::string_view displayName(ScrollPositionAction::Trigger trigger)
{
    static constexpr std::string_view names[] = {"Appear", "Disappear"};
    return displayNameIn(names, trigger);
}

std::size_t ScrollPositionAction::hashValue() const
{
    return hashOf(id, edge, trigger, action, retrigger);
}

const foundation::coding::RecordCoding<ScrollPositionAction>& ScrollPositionAction::coding()
{
    using namespace foundation::coding;
    using S = ScrollPositionAction;
    static const RecordCoding<S> table(lenient("id", &S::id), lenient("edge", &S::edge),
        lenient("trigger", &S::trigger), lenient("action", &S::action), lenient("retrigger", &S::retrigger));
    return table;
}

std::size_t ScrollPositionActionInfo::hashValue() const
{
    return hashOf(static_cast<std::int64_t>(axis), threshold1, threshold2, positionActions);
}

const foundation::coding::RecordCoding<ScrollPositionActionInfo>& ScrollPositionActionInfo::coding()
{
    using namespace foundation::coding;
    using I = ScrollPositionActionInfo;
    static const RecordCoding<I> table(lenient("axis", &I::axis), lenient("threshold1", &I::threshold1),
        lenient("threshold2", &I::threshold2), lenient("positionActions", &I::positionActions));
    return table;
}

} // namespace vitrane::ui
