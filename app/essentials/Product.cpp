#include "app/essentials/Product.h"

#include "foundation/coding/Coding.h"

namespace vitrane::app::essentials {

const foundation::coding::RecordCoding<Product>& Product::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<Product> table(required("name", &Product::name), required("locale", &Product::locale),
        required("partNumber", &Product::partNumber), required("imageUrl", &Product::imageURL),
        optional("customClassCode", &Product::customClassCode),
        optional("customSubClassCode", &Product::customSubClassCode),
        optional("customItemParameterCode", &Product::customItemParameterCode));
    return table;
}

} // namespace vitrane::app::essentials
