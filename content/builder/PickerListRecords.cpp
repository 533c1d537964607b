#include "content/builder/PickerListRecords.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<ServerZMMDeviceTypes>& ServerZMMDeviceTypes::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ServerZMMDeviceTypes> table(
        required("zmmDeviceType", &ServerZMMDeviceTypes::zmmDeviceType));
    return table;
}

const foundation::coding::RecordCoding<ServerSupportedHeroProduct>& ServerSupportedHeroProduct::coding()
{
    using namespace foundation::coding;
    using H = ServerSupportedHeroProduct;
    const auto present = [](auto member) { return [member](const H& hero) { return (hero.*member).has_value(); }; };
    static const RecordCoding<H> table(lenient("title", &H::title),
        lenient("customClassCode", &H::customClassCode).writtenWhen(present(&H::customClassCode)),
        lenient("customSubClassCode", &H::customSubClassCode).writtenWhen(present(&H::customSubClassCode)),
        lenient("customPPNCode", &H::customPPNCode).writtenWhen(present(&H::customPPNCode)));
    return table;
}

} // namespace vitrane::core
