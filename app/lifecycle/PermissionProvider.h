#pragma once

#include <memory>

namespace vitrane::app {

// The permissions the start-up reads for the application.
class PermissionProvider {
public:
    // The platform's Bluetooth authorisation values.
    static constexpr int bluetoothNotDetermined = 0;
    static constexpr int bluetoothAllowedAlways = 3;

    virtual ~PermissionProvider() = default;
    // 0 not determined, 1 restricted, 2 denied, 3 allowed always.
    virtual int bluetoothAuthorization() const = 0;

    // This platform has no per-application Bluetooth permission: every program may use it (3).
    static std::shared_ptr<PermissionProvider> makeDefault();
};

} // namespace vitrane::app
