#include "viewengine/properties/SelectionInfo.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t SelectionInfo::hashValue() const
{
    return hashOf(propertyKey, selectionShowKey, selectionHideKey);
}

std::size_t SliderContent::hashValue() const
{
    return hashOf(sliderText, sliderKey, decimalPlaces);
}

std::size_t StepperContent::hashValue() const
{
    return hashOf(stepperKey, stepperText, decimalPlaces);
}

// Each key falls back on its own; all three are always written.
const foundation::coding::RecordCoding<SelectionInfo>& SelectionInfo::coding()
{
    using namespace foundation::coding;
    using S = SelectionInfo;
    static const RecordCoding<S> table(lenient("propertyKey", &S::propertyKey),
        lenient("selectionShowKey", &S::selectionShowKey), lenient("selectionHideKey", &S::selectionHideKey));
    return table;
}

const foundation::coding::RecordCoding<SliderContent>& SliderContent::coding()
{
    using namespace foundation::coding;
    using S = SliderContent;
    static const RecordCoding<S> table(lenient("sliderText", &S::sliderText), lenient("sliderKey", &S::sliderKey),
        lenient("decimalPlaces", &S::decimalPlaces));
    return table;
}

const foundation::coding::RecordCoding<StepperContent>& StepperContent::coding()
{
    using namespace foundation::coding;
    using S = StepperContent;
    static const RecordCoding<S> table(lenient("stepperKey", &S::stepperKey), lenient("stepperText", &S::stepperText),
        lenient("decimalPlaces", &S::decimalPlaces));
    return table;
}

} // namespace vitrane::ui
