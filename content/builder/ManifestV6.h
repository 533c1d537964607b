#pragma once

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// The manifests of the earlier (version 6) folder layout: a version number and the identifier.
// Both keys required; other keys ignored. The writers always write version 6.
struct PackageManifestV6 {
    int packageVersion = 6;
    foundation::UUID identifier;
    static const foundation::coding::RecordCoding<PackageManifestV6>& coding();
};

struct PageManifestV6 {
    int pageVersion = 6;
    foundation::UUID identifier;
    static const foundation::coding::RecordCoding<PageManifestV6>& coding();
};

struct ComponentManifestV6 {
    int componentVersion = 6;
    foundation::UUID identifier;
    static const foundation::coding::RecordCoding<ComponentManifestV6>& coding();
};

} // namespace vitrane::core
