#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

// What a demonstration device needs to show a package as a preview: the package, country, store,
// hero product, accessories and the preview archive it came from. The builder makes them from a
// package (content/builder/PackageOnDevicePreview.h); the player reads them.
struct OnDevicePreviewSettings {
    foundation::UUID packageID = foundation::UUID::random();
    std::string countryCode2L;
    // "<store number> <store name>"
    std::optional<std::string> storeDisplayName;
    std::string storeNumber;
    bool isLindrel = false;
    std::string heroProductMPN;
    std::optional<std::string> heroProductName;
    // Part numbers, in selection order.
    std::vector<std::string> accessories;
    std::optional<std::string> packageName;
    std::optional<std::string> previewArchiveID;

    bool operator==(const OnDevicePreviewSettings&) const = default;

    // Ten keys; the optional texts are left out when none.
    static const foundation::coding::RecordCoding<OnDevicePreviewSettings>& coding();
};

} // namespace vitrane::core
