#include "content/builder/ManifestV6.h"

#include "foundation/coding/Coding.h"

namespace vitrane::core {

const foundation::coding::RecordCoding<PackageManifestV6>& PackageManifestV6::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PackageManifestV6> table(required("packageVersion", &PackageManifestV6::packageVersion),
        required("identifier", &PackageManifestV6::identifier));
    return table;
}

const foundation::coding::RecordCoding<PageManifestV6>& PageManifestV6::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<PageManifestV6> table(
        required("pageVersion", &PageManifestV6::pageVersion), required("identifier", &PageManifestV6::identifier));
    return table;
}

const foundation::coding::RecordCoding<ComponentManifestV6>& ComponentManifestV6::coding()
{
    using namespace foundation::coding;
    static const RecordCoding<ComponentManifestV6> table(
        required("componentVersion", &ComponentManifestV6::componentVersion),
        required("identifier", &ComponentManifestV6::identifier));
    return table;
}

} // namespace vitrane::core
