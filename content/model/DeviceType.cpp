#include "content/model/DeviceType.h"

#include "content/support/HashCombine.h"
#include "foundation/coding/Coding.h"

namespace vitrane::core {

std::size_t DeviceType::hash() const
{
    return hashOf(code, name);
}

const foundation::coding::RecordCoding<DeviceType>& DeviceType::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<DeviceType> table(
        required("code", &DeviceType::code), required("name", &DeviceType::name));
    return table;
}

} // namespace vitrane::core
