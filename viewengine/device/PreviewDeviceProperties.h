#pragma once

#include "foundation/coding/Codable.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/device/DeviceOrientation.h"
#include "viewengine/device/LivePreviewDevice.h"

namespace vitrane::ui {

// A preview device held in an orientation. JSON: {"device": "phoneStandard", "orientation":
// "Portrait"}, both required.
struct PreviewDeviceProperties {
    LivePreviewDevice device = defaultPreviewDevice;
    DeviceOrientation orientation = DeviceOrientation::portrait;

    // The device's screen size as held: width and height exchanged in landscape.
    platform::ui::Size screenSize() const;

    bool operator==(const PreviewDeviceProperties&) const = default;

    static const foundation::coding::RecordCoding<PreviewDeviceProperties>& coding();
};

} // namespace vitrane::ui
