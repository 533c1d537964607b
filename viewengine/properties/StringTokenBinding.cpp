#include "viewengine/properties/StringTokenBinding.h"

#include "foundation/coding/Coding.h"
#include "viewengine/properties/Hasher.h"

namespace vitrane::ui {

std::size_t StringTokenBinding::hashValue() const
{
    Hasher hasher;
    hasher.add(token);
    hasher.add(bindingIdentifier);
    return hasher.finish();
}

const foundation::coding::RecordCoding<StringTokenBinding>& StringTokenBinding::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<StringTokenBinding> table(lenient("token", &StringTokenBinding::token),
        lenient("bindingIdentifier", &StringTokenBinding::bindingIdentifier));
    return table;
}

} // namespace vitrane::ui
