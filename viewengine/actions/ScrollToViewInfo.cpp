#include "viewengine/actions/ScrollToViewInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t ScrollToViewInfo::hashValue() const
{
    return hashOf(scrollToViewId, anchor, animationInfo);
}

const foundation::coding::RecordCoding<ScrollToViewInfo>& ScrollToViewInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ScrollToViewInfo> table(lenient("scrollToViewId", &ScrollToViewInfo::scrollToViewId),
        lenient("anchor", &ScrollToViewInfo::anchor), lenient("animationInfo", &ScrollToViewInfo::animationInfo));
    return table;
}

} // namespace vitrane::ui
