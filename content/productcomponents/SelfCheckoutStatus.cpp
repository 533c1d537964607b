#include "content/productcomponents/SelfCheckoutStatus.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<SelfCheckoutStatus>& SelfCheckoutStatus::coding()
{
    using namespace foundation::coding;
    using S = SelfCheckoutStatus;
    static const RecordCoding<S> table(required("storeSelfCheckoutStatus", &S::storeSelfCheckoutStatus),
        required("inventoryStatus", &S::inventoryStatus), required("url", &S::url), optional("guid", &S::guid));
    return table;
}

} // namespace vitrane::core
