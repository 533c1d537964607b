#include "content/dataservices/ProductFamily.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<ProductFamily>& ProductFamily::coding()
{
    using namespace foundation::coding;
    using F = ProductFamily;
    static const RecordCoding<F> table(required("code", &F::code), required("name", &F::name),
        required("type", &F::type), required("subclasses", &F::subclasses));
    return table;
}

} // namespace vitrane::core
