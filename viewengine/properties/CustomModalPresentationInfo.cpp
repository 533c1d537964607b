#include "viewengine/properties/CustomModalPresentationInfo.h"

#include "foundation/coding/Coding.h"

namespace vitrane::ui {

const CustomModalPresentationInfo& CustomModalPresentationInfo::defaultValue()
{
    static const CustomModalPresentationInfo value;
    return value;
}

const foundation::coding::RecordCoding<CustomModalPresentationInfo>& CustomModalPresentationInfo::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<CustomModalPresentationInfo> table(
        lenient("presentActions", &CustomModalPresentationInfo::presentActions),
        lenient("dismissActions", &CustomModalPresentationInfo::dismissActions));
    return table;
}

} // namespace vitrane::ui
