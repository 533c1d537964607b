#include "content/dataservices/ServerCountry.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<ServerCountry>& ServerCountry::coding()
{
    using namespace foundation::coding;
    using C = ServerCountry;
    static const RecordCoding<C> table(required("countryName", &C::countryName),
        required("countryCode2L", &C::countryCode2L), required("countryCode3L", &C::countryCode3L),
        optional("supportedLocales", &C::supportedLocales));
    return table;
}

} // namespace vitrane::core
