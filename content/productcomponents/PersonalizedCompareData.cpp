#include "content/productcomponents/PersonalizedCompareData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const PersonalizedCompareData& PersonalizedCompareData::defaultValue()
{
    static const PersonalizedCompareData value;
    return value;
}

std::size_t PersonalizedCompareData::hashValue() const
{
    return ui::hashOf(
        mockState, mockStateValue, std::string_view(selectionProperty), onReceiveSelectionActions, variations);
}

const foundation::coding::RecordCoding<PersonalizedCompareData>& PersonalizedCompareData::coding()
{
    using namespace foundation::coding;
    using P = PersonalizedCompareData;
    static const RecordCoding<P> table(lenient("mockState", &P::mockState),
        lenient("mockStateValue", &P::mockStateValue), lenient("selectionProperty", &P::selectionProperty),
        lenient("onReceiveSelectionActions", &P::onReceiveSelectionActions), lenient("variations", &P::variations));
    return table;
}

} // namespace vitrane::core
