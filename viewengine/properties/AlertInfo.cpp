#include "viewengine/properties/AlertInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/SameNode.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

bool AlertInfo::isEmpty() const
{
    return titleViewData.empty() && messageViewData.empty() && primaryButtonViewData.empty()
        && secondaryButtonViewData.empty() && primaryActions.empty() && secondaryActions.empty();
}

bool AlertInfo::operator==(const AlertInfo& other) const
{
    return sameNodes(titleViewData, other.titleViewData) && sameNodes(messageViewData, other.messageViewData)
        && sameNodes(primaryButtonViewData, other.primaryButtonViewData)
        && sameNodes(secondaryButtonViewData, other.secondaryButtonViewData) && primaryActions == other.primaryActions
        && secondaryActions == other.secondaryActions;
}

const foundation::coding::RecordCoding<AlertInfo>& AlertInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<AlertInfo> table(required("titleViewData", &AlertInfo::titleViewData),
        required("messageViewData", &AlertInfo::messageViewData),
        required("primaryButtonViewData", &AlertInfo::primaryButtonViewData),
        required("secondaryButtonViewData", &AlertInfo::secondaryButtonViewData),
        required("primaryActions", &AlertInfo::primaryActions),
        required("secondaryActions", &AlertInfo::secondaryActions));
    return table;
}

} // namespace vitrane::ui
