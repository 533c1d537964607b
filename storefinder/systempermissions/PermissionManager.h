#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/permissions/PermissionPlatform.h"
#include "storefinder/systempermissions/Permission.h"

namespace platform {
class LocationProvider;
}

namespace vendrel::systempermissions {

class PermissionsConfiguration;

using platform::permissions::PlatformError;
// Whether the permission was granted, and the platform's error if any.
using AuthorizationCompletion = std::function<void(bool, std::optional<PlatformError>)>;

// The ports the managers ask; the system's adapters unless a test installed
// its own before making managers (installing none restores the adapters).
platform::permissions::PermissionPlatforms& permissionPlatforms();
void installPermissionPlatforms(platform::permissions::PermissionPlatforms platforms);

// One privacy permission of the platform: its current answer and the request
// for it. Managers are shared (always made by make_shared) and used from the
// main thread; completions may come on other threads, as each manager says.
class PermissionManager : public std::enable_shared_from_this<PermissionManager> {
public:
    explicit PermissionManager(Condition condition)
        : condition_(condition)
    {
    }
    virtual ~PermissionManager() = default;
    PermissionManager(const PermissionManager&) = delete;
    PermissionManager& operator=(const PermissionManager&) = delete;

    Condition condition() const { return condition_; }
    void setCondition(Condition condition) { condition_ = condition; }
    virtual Permission permission() const = 0;
    // Read fresh from the platform each time; writing it changes nothing.
    virtual AuthorizationStatus status() const = 0;
    void setStatus(AuthorizationStatus) { }
    // Set by the permission screen; no manager reads it. Held weakly: the
    // configuration's managers table holds managers.
    std::shared_ptr<PermissionsConfiguration> configuration() const { return configuration_.lock(); }
    void setConfiguration(std::shared_ptr<PermissionsConfiguration> configuration)
    {
        configuration_ = std::move(configuration);
    }
    virtual void requestAuthorization(AuthorizationCompletion completion) = 0;

private:
    Condition condition_;
    std::weak_ptr<PermissionsConfiguration> configuration_;
};

// The radio: every state update after a request calls the stored completion
// again (true while allowed or not yet determined).
class BluetoothManager final : public PermissionManager {
public:
    explicit BluetoothManager(Condition condition, AuthorizationCompletion authorization = {});
    Permission permission() const override { return Permission::bluetooth; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;
    const AuthorizationCompletion& authorization() const { return authorization_; }

private:
    void stateUpdated();
    std::shared_ptr<platform::permissions::BluetoothPermissionPlatform> platform_;
    AuthorizationCompletion authorization_;
    std::shared_ptr<void> manager_;
};

// Camera and microphone: completions on the main queue.
class CameraManager final : public PermissionManager {
public:
    explicit CameraManager(Condition condition);
    Permission permission() const override { return Permission::camera; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    std::shared_ptr<platform::permissions::CapturePermissionPlatform> platform_;
};

class MicrophoneManager final : public PermissionManager {
public:
    explicit MicrophoneManager(Condition condition);
    Permission permission() const override { return Permission::microphone; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    std::shared_ptr<platform::permissions::CapturePermissionPlatform> platform_;
};

// The location service. Each request makes a new provider; its later
// authorisation changes call the stored completion again.
class DeviceLocationManager final : public PermissionManager {
public:
    using ProviderFactory = std::function<std::shared_ptr<platform::LocationProvider>()>;
    explicit DeviceLocationManager(Condition condition, ProviderFactory makeProvider = {});
    Permission permission() const override { return Permission::location; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    ProviderFactory makeProvider_;
    AuthorizationCompletion authorization_;
    std::shared_ptr<platform::LocationProvider> manager_;
};

// Browses the local network only to learn whether it may; the browse's
// states answer the request on the main queue.
class LocalNetworkManager final : public PermissionManager {
public:
    explicit LocalNetworkManager(Condition condition);
    Permission permission() const override { return Permission::localNetwork; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    std::shared_ptr<platform::permissions::LocalNetworkPermissionPlatform> platform_;
    std::shared_ptr<platform::permissions::ServiceBrowser> manager_;
};

// The notification service. Its status waits only briefly for the
// settings: an answer that needs the (blocked) main queue would never come.
class NotificationManager final : public PermissionManager {
public:
    explicit NotificationManager(Condition condition);
    Permission permission() const override { return Permission::notification; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    std::shared_ptr<platform::permissions::NotificationPermissionPlatform> manager_;
};

class PhotoLibraryManager final : public PermissionManager {
public:
    explicit PhotoLibraryManager(Condition condition);
    Permission permission() const override { return Permission::photoLibrary; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    std::shared_ptr<platform::permissions::PhotoLibraryPermissionPlatform> library_;
};

// A "not determined" answer calls nothing.
class SpeechManager final : public PermissionManager {
public:
    explicit SpeechManager(Condition condition);
    Permission permission() const override { return Permission::speech; }
    AuthorizationStatus status() const override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    std::shared_ptr<platform::permissions::SpeechPermissionPlatform> platform_;
};

// A new manager with condition optional for the eight permissions that have
// one; nothing for the others.
std::shared_ptr<PermissionManager> makeDefaultManager(Permission permission);

} // namespace vendrel::systempermissions
