#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::permissions {

// The platform's answers on privacy permissions, one small port per facility.
// Each port has a default adapter for this system; tests give scripted ones.

// Bluetooth: whether the program may use the radio.
enum class BluetoothAuthorization { notDetermined, restricted, denied, allowedAlways };

class BluetoothPermissionPlatform {
public:
    virtual ~BluetoothPermissionPlatform() = default;
    virtual BluetoothAuthorization authorization() const = 0;
    // Starts watching the radio; `stateUpdated` runs once at the start and
    // at every later change, on the main queue, until the returned watch goes.
    virtual std::shared_ptr<void> watch(std::function<void()> stateUpdated) = 0;
};

// Capture devices and the photo library.
enum class MediaAuthorization { notDetermined, restricted, denied, authorized, limited };
enum class MediaKind { video, audio };

class CapturePermissionPlatform {
public:
    virtual ~CapturePermissionPlatform() = default;
    virtual MediaAuthorization authorization(MediaKind kind) const = 0;
    // `answer` (granted) may run on any thread.
    virtual void requestAccess(MediaKind kind, std::function<void(bool)> answer) = 0;
};

class PhotoLibraryPermissionPlatform {
public:
    virtual ~PhotoLibraryPermissionPlatform() = default;
    virtual MediaAuthorization authorization() const = 0;
    virtual void requestAuthorization(std::function<void(MediaAuthorization)> answer) = 0;
};

class SpeechPermissionPlatform {
public:
    virtual ~SpeechPermissionPlatform() = default;
    virtual MediaAuthorization authorization() const = 0;
    virtual void requestAuthorization(std::function<void(MediaAuthorization)> answer) = 0;
};

// Notifications: the settings of the notification service.
enum class NotificationAuthorization { notDetermined, denied, authorized, provisional, ephemeral };

struct PlatformError {
    std::string domain;
    int code = 0;
    std::string message;
};

class NotificationPermissionPlatform {
public:
    virtual ~NotificationPermissionPlatform() = default;
    // `answer` gets the settings' authorisation, or nothing when no settings
    // came; it may run on any thread.
    virtual void requestSettings(std::function<void(std::optional<NotificationAuthorization>)> answer) = 0;
    virtual void requestAuthorization(std::function<void(bool, std::optional<PlatformError>)> answer) = 0;
};

// The local network: a DNS-SD browse whose states tell whether the program
// may reach it. Errors carry the DNS service codes (domain "DNSServiceError").
enum class BrowserState { setup, ready, waiting, failed, cancelled };
inline constexpr int kDnsServiceTimeout = -65568;
inline constexpr int kDnsServiceDaemonGone = -65569;
inline constexpr int kDnsServicePolicyDenied = -65570;

class ServiceBrowser {
public:
    using StateHandler = std::function<void(BrowserState, std::optional<PlatformError>)>;
    virtual ~ServiceBrowser() = default;
    virtual BrowserState state() const = 0;
    // Handler calls come on the main queue once started.
    virtual void setStateHandler(StateHandler handler) = 0;
    virtual void start() = 0;
    virtual void cancel() = 0;
    // The services found so far, as text.
    virtual std::string resultsDescription() const = 0;
};

class LocalNetworkPermissionPlatform {
public:
    virtual ~LocalNetworkPermissionPlatform() = default;
    virtual std::shared_ptr<ServiceBrowser> makeBrowser(const std::string& serviceType) = 0;
};

// The process-wide ports the managers use unless given their own; set only
// before any manager is made (tests) or left at the system's adapters.
struct PermissionPlatforms {
    std::shared_ptr<BluetoothPermissionPlatform> bluetooth;
    std::shared_ptr<CapturePermissionPlatform> capture;
    std::shared_ptr<PhotoLibraryPermissionPlatform> photoLibrary;
    std::shared_ptr<SpeechPermissionPlatform> speech;
    std::shared_ptr<NotificationPermissionPlatform> notifications;
    std::shared_ptr<LocalNetworkPermissionPlatform> localNetwork;

    // This system's adapters: BlueZ on the system bus, the session bus's
    // notification server, Avahi; capture and photos granted (no
    // per-application grant exists for an unsandboxed program); no speech
    // recogniser, so speech denied.
    static PermissionPlatforms makeDefault();
};

// The adapters, for tests on a private bus (`busAddress` empty: the usual bus).
std::shared_ptr<BluetoothPermissionPlatform> makeBlueZPermissionPlatform(std::string busAddress = {});
std::shared_ptr<NotificationPermissionPlatform> makeNotificationServerPermissionPlatform(std::string busAddress = {});
std::shared_ptr<LocalNetworkPermissionPlatform> makeAvahiPermissionPlatform(std::string busAddress = {});

} // namespace platform::permissions
