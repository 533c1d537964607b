#include "content/package/OnDevicePreviewSettings.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<OnDevicePreviewSettings>& OnDevicePreviewSettings::coding()
{
    using namespace foundation::coding;
    using S = OnDevicePreviewSettings;
    static const RecordCoding<S> table(required("packageID", &S::packageID),
        required("countryCode2L", &S::countryCode2L), optional("storeDisplayName", &S::storeDisplayName),
        required("storeNumber", &S::storeNumber), required("isLindrel", &S::isLindrel),
        required("heroProductMPN", &S::heroProductMPN), optional("heroProductName", &S::heroProductName),
        required("accessories", &S::accessories), optional("packageName", &S::packageName),
        optional("previewArchiveID", &S::previewArchiveID));
    return table;
}

} // namespace vitrane::core
