#include "viewengine/device/PreviewDeviceProperties.h"

#include "foundation/coding/Coding.h"

namespace vitrane::ui {

platform::ui::Size PreviewDeviceProperties::screenSize() const
{
    const auto size = vitrane::ui::screenSize(device);
    if (orientation == DeviceOrientation::landscape)
        return {size.height, size.width};
    return size;
}

const foundation::coding::RecordCoding<PreviewDeviceProperties>& PreviewDeviceProperties::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PreviewDeviceProperties> table(required("device", &PreviewDeviceProperties::device),
        required("orientation", &PreviewDeviceProperties::orientation));
    return table;
}

} // namespace vitrane::ui
