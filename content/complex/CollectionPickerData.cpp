#include "content/complex/CollectionPickerData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const CollectionPickerData& CollectionPickerData::defaultValue()
{
    static const CollectionPickerData value;
    return value;
}

std::size_t CollectionPickerData::hashValue() const
{
    return ui::hashOf(std::string_view(collectionIdentifier), std::string_view(sortOrderIdentifier), usesRowMajorOrder,
        countPerRow, columnSpacing, rowSpacing, gridPadding, pickerType, disableForCurrentDevice, pickerStyle,
        isLazyGrid, std::string_view(selectionProperty), onSelectionActions, mockState, mockedState,
        disableOptionCondition, std::string_view(disableOptionConditionName), variations);
}

const foundation::coding::RecordCoding<CollectionPickerData>& CollectionPickerData::coding()
{
    using namespace foundation::coding;
    using P = CollectionPickerData;
    static const RecordCoding<P> table(lenient("collectionIdentifier", &P::collectionIdentifier),
        lenient("sortOrderIdentifier", &P::sortOrderIdentifier), lenient("usesRowMajorOrder", &P::usesRowMajorOrder),
        lenient("countPerRow", &P::countPerRow), lenient("columnSpacing", &P::columnSpacing),
        lenient("rowSpacing", &P::rowSpacing), lenient("gridPadding", &P::gridPadding),
        lenient("pickerType", &P::pickerType), lenient("disableForCurrentDevice", &P::disableForCurrentDevice),
        lenient("pickerStyle", &P::pickerStyle), lenient("isLazyGrid", &P::isLazyGrid),
        lenient("selectionProperty", &P::selectionProperty), lenient("onSelectionActions", &P::onSelectionActions),
        lenient("mockState", &P::mockState), lenient("mockedState", &P::mockedState),
        lenient("disableOptionCondition", &P::disableOptionCondition),
        lenient("disableOptionConditionName", &P::disableOptionConditionName), lenient("variations", &P::variations));
    return table;
}

} // namespace vitrane::core
