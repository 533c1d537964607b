#include "app/updates/PricingData.h"

#include "content/files/JSONCoding.h"
#include "foundation/coding/Coding.h"

namespace vitrane::app {

const foundation::coding::RecordCoding<PricingData>& PricingData::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PricingData> table(
        required("request", &PricingData::request), required("response", &PricingData::response));
    return table;
}

foundation::Result<std::string, foundation::coding::CodingError> PricingData::fileText() const
{
    return vitrane::core::encodeJSON(*this);
}

foundation::Result<PricingData, foundation::coding::CodingError> PricingData::fromFileText(std::string_view text)
{
    return vitrane::core::decodeJSON<PricingData>(text);
}

} // namespace vitrane::app
