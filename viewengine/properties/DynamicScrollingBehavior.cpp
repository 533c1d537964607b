#include "viewengine/properties/DynamicScrollingBehavior.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/SizeCategoryCoding.h"

namespace vitrane::ui {

const DynamicScrollingBehavior& DynamicScrollingBehavior::defaultValue()
{
    static const DynamicScrollingBehavior value;
    return value;
}

DynamicScrollingBehavior::Scrolling DynamicScrollingBehavior::scrolling(DynamicTypeSize environmentSize) const
{
    if (!isEnabled)
        return Scrolling::none;
    if (triggerType == TriggerType::automatic)
        return Scrolling::ifNeeded;
    return scrollForSizeCategoryLargerThan && environmentSize > *scrollForSizeCategoryLargerThan ? Scrolling::always
                                                                                                 : Scrolling::none;
}

DynamicScrollingBehavior withLegacyScrollThreshold(
    const DynamicScrollingBehavior& behavior, std::optional<ContentSizeCategory> legacyThreshold)
{
    if (!legacyThreshold || !(behavior == DynamicScrollingBehavior::defaultValue()))
        return behavior;
    return {true, DynamicScrollingBehavior::TriggerType::dynamicType, dynamicTypeSize(*legacyThreshold)};
}

const foundation::coding::RecordCoding<DynamicScrollingBehavior>& DynamicScrollingBehavior::coding()
{
    using namespace foundation::coding;
    using B = DynamicScrollingBehavior;
    static const RecordCoding<B> table(sparse("isEnabled", &B::isEnabled), sparse("triggerType", &B::triggerType),
        sparse("scrollForSizeCategoryLargerThan", &B::scrollForSizeCategoryLargerThan));
    return table;
}

} // namespace vitrane::ui
