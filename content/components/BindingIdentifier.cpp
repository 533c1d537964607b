#include "content/components/BindingIdentifier.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<BindingIdentifier>& BindingIdentifier::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<BindingIdentifier> table(required("displayName", &BindingIdentifier::displayName),
        required("identifier", &BindingIdentifier::identifier));
    return table;
}

} // namespace vitrane::core
