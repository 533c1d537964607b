#include "viewengine/properties/ViewContext.h"

#include "foundation/coding/Coding.h"

namespace vitrane::ui {

const ViewContext& ViewContext::defaultValue()
{
    static const ViewContext value;
    return value;
}

const foundation::coding::RecordCoding<ViewContext::ConditionContainer>& ViewContext::ConditionContainer::coding()
{
    using namespace foundation::coding;
    using C = ConditionContainer;
    static const RecordCoding<C> table(
        required("conditionName", &C::conditionName), required("condition", &C::condition));
    return table;
}

const foundation::coding::RecordCoding<ViewContext>& ViewContext::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ViewContext> table(required("publishedValueName", &ViewContext::publishedValueName),
        required("disablePickerOptionCondition", &ViewContext::disablePickerOptionCondition));
    return table;
}

} // namespace vitrane::ui
