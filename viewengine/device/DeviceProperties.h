#pragma once

#include <memory>
#include <string>

#include "platform/reactive/ObservableObject.h"
#include "platform/ui/graphics/Geometry.h"
#include "viewengine/device/DeviceOrientation.h"
#include "viewengine/device/PreviewDeviceProperties.h"

namespace vitrane::ui {

// The screen the view engine lays pages out for: orientation, device type and window size, all
// derived from a preview device. Relative frames, orientation variations and conditions read
// it; views observe it. The player keeps the default device in portrait; a builder canvas
// assigns other preview devices. Belongs to the main thread.
class DeviceProperties : public platform::ObservableObject {
    struct Private { };

public:
    // The one instance of the program, made on first use.
    static DeviceProperties& shared();
    // A new description in its initial state (portrait, no window size yet); the default preview
    // device is applied on the next turn of the main queue, unless the object is gone by then.
    static std::shared_ptr<DeviceProperties> make();

    explicit DeviceProperties(Private);

    const platform::Published<DeviceOrientation>& orientation() const { return orientation_; }
    const std::string& deviceType() const { return deviceType_; }
    const platform::Published<platform::ui::Size>& windowSize() const { return windowSize_; }
    const platform::Published<PreviewDeviceProperties>& previewDeviceProperties() const
    {
        return previewDeviceProperties_;
    }

    // Stores the preview device and applies it at once. Observers hear of every assignment,
    // even of the same values.
    void setPreviewDeviceProperties(PreviewDeviceProperties properties);
    // Derives device type, orientation and window size from the preview device.
    void applyPreviewDevice();

private:
    platform::Published<DeviceOrientation> orientation_{this, DeviceOrientation::portrait};
    std::string deviceType_;
    platform::Published<platform::ui::Size> windowSize_{this};
    platform::Published<PreviewDeviceProperties> previewDeviceProperties_{this};
};

} // namespace vitrane::ui
