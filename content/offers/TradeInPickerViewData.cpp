#include "content/offers/TradeInPickerViewData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const TradeInPickerViewData& TradeInPickerViewData::defaultValue()
{
    static const TradeInPickerViewData value = [] {
        TradeInPickerViewData made;
        made.capacityPickerCascadeAnimationDelay = 0;
        return made;
    }();
    return value;
}

std::size_t TradeInPickerViewData::hashValue() const
{
    return ui::hashOf(std::string_view(bindingIdentifier), numberOfColumns, columnSpacing, rowSpacing, gridPadding,
        capacityPickerAnimation, capacityPickerCascadeAnimationDelay, autoScrollToPreviousSelection,
        animateScrollToPreviousSelection, variations);
}

const foundation::coding::RecordCoding<TradeInPickerViewData>& TradeInPickerViewData::coding()
{
    using namespace foundation::coding;
    using D = TradeInPickerViewData;
    static const RecordCoding<D> table(lenient("bindingIdentifier", &D::bindingIdentifier),
        lenient("numberOfColumns", &D::numberOfColumns), lenient("columnSpacing", &D::columnSpacing),
        lenient("rowSpacing", &D::rowSpacing), lenient("gridPadding", &D::gridPadding),
        lenient("capacityPickerAnimation", &D::capacityPickerAnimation),
        lenient("capacityPickerCascadeAnimationDelay", &D::capacityPickerCascadeAnimationDelay),
        lenient("autoScrollToPreviousSelection", &D::autoScrollToPreviousSelection),
        lenient("animateScrollToPreviousSelection", &D::animateScrollToPreviousSelection),
        lenient("variations", &D::variations));
    return table;
}

} // namespace vitrane::core
