#include "content/offers/OfferProviderData.h"

#include "foundation/coding/Coding.h"
#include "viewengine/node/VariationCoding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::core {

const OfferProviderData& OfferProviderData::defaultValue()
{
    static const OfferProviderData value;
    return value;
}

std::size_t OfferProviderData::hashValue() const
{
    return ui::hashOf(capacityCollectionEntryIdentifier, payMonthlyLabel, payInFullLabel, variations);
}

const foundation::coding::RecordCoding<OfferProviderData>& OfferProviderData::coding()
{
    using namespace foundation::coding;
    using D = OfferProviderData;
    static const RecordCoding<D> table(
        lenient("capacityCollectionEntryIdentifier", &D::capacityCollectionEntryIdentifier),
        lenient("payMonthlyLabel", &D::payMonthlyLabel), lenient("payInFullLabel", &D::payInFullLabel),
        lenient("variations", &D::variations));
    return table;
}

} // namespace vitrane::core
