#include "content/dataservices/DataBrowserRecords.h"

#include "content/dataservices/Selectable.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

static_assert(Selectable<DataBrowserProducts::ProductType>);

const foundation::coding::RecordCoding<DataBrowserCountry>& DataBrowserCountry::coding()
{
    using namespace foundation::coding;
    using C = DataBrowserCountry;
    static const RecordCoding<C> table(required("countryName", &C::countryName),
        required("countryCode2L", &C::countryCode2L), required("countryCode3L", &C::countryCode3L),
        optional("supportedLocales", &C::supportedLocales));
    return table;
}

const foundation::coding::RecordCoding<DataBrowserProducts>& DataBrowserProducts::coding()
{
    using namespace foundation::coding;
    using P = DataBrowserProducts;
    static const RecordCoding<P> table(optional("geo", &P::geo), required("products", &P::products));
    return table;
}

} // namespace vitrane::core
