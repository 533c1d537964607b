#include "storefinder/systempermissions/PermissionManager.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/location/LocationProvider.h"
#include "storefinder/core/StandardOutput.h"

namespace vendrel::systempermissions {
namespace {

namespace pp = platform::permissions;
using platform::DispatchQueue;
using platform::LocationAuthorizationStatus;

// Long enough for a local service to answer, short enough not to hang the screen.
constexpr auto kSettingsWait = std::chrono::milliseconds(500);
constexpr const char* kLocalNetworkService = "_skr-multipeer._tcp";

struct Platforms {
    std::mutex mutex;
    std::optional<pp::PermissionPlatforms> ports;
};

Platforms& platforms()
{
    static Platforms shared;
    return shared;
}

AuthorizationStatus mediaStatus(pp::MediaAuthorization value)
{
    switch (value) {
    case pp::MediaAuthorization::authorized:
        return AuthorizationStatus::authorized;
    case pp::MediaAuthorization::notDetermined:
        return AuthorizationStatus::notDetermined;
    default:
        return AuthorizationStatus::denied;
    }
}

std::string describe(const pp::PlatformError& error)
{
    return error.domain + " " + std::to_string(error.code) + (error.message.empty() ? "" : ": " + error.message);
}

void requestCapture(pp::CapturePermissionPlatform& platform, pp::MediaKind kind, AuthorizationCompletion completion)
{
    platform.requestAccess(kind, [completion = std::move(completion)](bool granted) {
        DispatchQueue::main().async([completion, granted] { completion(granted, std::nullopt); });
    });
}

} // namespace

pp::PermissionPlatforms& permissionPlatforms()
{
    auto& shared = platforms();
    std::lock_guard lock(shared.mutex);
    if (!shared.ports) {
        shared.ports = pp::PermissionPlatforms::makeDefault();
    }
    return *shared.ports;
}

void installPermissionPlatforms(pp::PermissionPlatforms ports)
{
    auto& shared = platforms();
    std::lock_guard lock(shared.mutex);
    // No ports at all: back to the system's adapters on next use.
    if (!ports.bluetooth && !ports.capture && !ports.photoLibrary && !ports.speech && !ports.notifications
        && !ports.localNetwork) {
        shared.ports.reset();
        return;
    }
    shared.ports = std::move(ports);
}

// ---- Bluetooth

BluetoothManager::BluetoothManager(Condition condition, AuthorizationCompletion authorization)
    : PermissionManager(condition)
    , platform_(permissionPlatforms().bluetooth)
    , authorization_(std::move(authorization))
{
}

AuthorizationStatus BluetoothManager::status() const
{
    switch (platform_->authorization()) {
    case pp::BluetoothAuthorization::allowedAlways:
        return AuthorizationStatus::authorized;
    case pp::BluetoothAuthorization::notDetermined:
        return AuthorizationStatus::notDetermined;
    default:
        return AuthorizationStatus::denied;
    }
}

void BluetoothManager::requestAuthorization(AuthorizationCompletion completion)
{
    authorization_ = std::move(completion);
    manager_ = platform_->watch([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            static_cast<BluetoothManager&>(*self).stateUpdated();
        }
    });
}

void BluetoothManager::stateUpdated()
{
    if (!authorization_) {
        return;
    }
    switch (platform_->authorization()) {
    case pp::BluetoothAuthorization::allowedAlways:
    case pp::BluetoothAuthorization::notDetermined:
        authorization_(true, std::nullopt);
        break;
    case pp::BluetoothAuthorization::restricted:
    case pp::BluetoothAuthorization::denied:
        authorization_(false, std::nullopt);
        break;
    }
}

// ---- Camera and microphone

CameraManager::CameraManager(Condition condition)
    : PermissionManager(condition)
    , platform_(permissionPlatforms().capture)
{
}

AuthorizationStatus CameraManager::status() const
{
    return mediaStatus(platform_->authorization(pp::MediaKind::video));
}

void CameraManager::requestAuthorization(AuthorizationCompletion completion)
{
    requestCapture(*platform_, pp::MediaKind::video, std::move(completion));
}

MicrophoneManager::MicrophoneManager(Condition condition)
    : PermissionManager(condition)
    , platform_(permissionPlatforms().capture)
{
}

AuthorizationStatus MicrophoneManager::status() const
{
    return mediaStatus(platform_->authorization(pp::MediaKind::audio));
}

void MicrophoneManager::requestAuthorization(AuthorizationCompletion completion)
{
    requestCapture(*platform_, pp::MediaKind::audio, std::move(completion));
}

// ---- Location

DeviceLocationManager::DeviceLocationManager(Condition condition, ProviderFactory makeProvider)
    : PermissionManager(condition)
    , makeProvider_(makeProvider ? std::move(makeProvider) : ProviderFactory(&platform::LocationProvider::makeDefault))
{
}

AuthorizationStatus DeviceLocationManager::status() const
{
    // A new client of the system's service knows nothing until it has been
    // started; the one a request made holds the answer.
    auto provider = manager_ ? manager_ : makeProvider_();
    switch (provider->authorizationStatus()) {
    case LocationAuthorizationStatus::authorizedAlways:
    case LocationAuthorizationStatus::authorizedWhenInUse:
        return AuthorizationStatus::authorized;
    case LocationAuthorizationStatus::notDetermined:
        return AuthorizationStatus::notDetermined;
    default:
        return AuthorizationStatus::denied;
    }
}

void DeviceLocationManager::requestAuthorization(AuthorizationCompletion completion)
{
    printLine("ℹ️ requesting location");
    authorization_ = std::move(completion);
    manager_ = makeProvider_();
    if (!manager_) {
        printLine("❌ manager is nil when requesting location authorization");
        return;
    }
    std::weak_ptr<PermissionManager> weak = weak_from_this();
    std::weak_ptr<platform::LocationProvider> provider = manager_;
    manager_->setHandlers({[weak, provider](LocationAuthorizationStatus status) {
                               auto self = std::static_pointer_cast<DeviceLocationManager>(weak.lock());
                               auto source = provider.lock();
                               if (!self || !source) {
                                   return;
                               }
                               if (status == LocationAuthorizationStatus::notDetermined) {
                                   source->requestWhenInUseAuthorization();
                                   return;
                               }
                               if (self->authorization_) {
                                   self->authorization_(status == LocationAuthorizationStatus::authorizedAlways
                                           || status == LocationAuthorizationStatus::authorizedWhenInUse,
                                       std::nullopt);
                               }
                           },
        [](const std::vector<platform::Location>&) {}});
    auto status = manager_->authorizationStatus();
    if (status == LocationAuthorizationStatus::notDetermined) {
        manager_->requestWhenInUseAuthorization();
        return;
    }
    authorization_(status == LocationAuthorizationStatus::authorizedAlways, std::nullopt);
}

// ---- Local network

LocalNetworkManager::LocalNetworkManager(Condition condition)
    : PermissionManager(condition)
    , platform_(permissionPlatforms().localNetwork)
{
}

AuthorizationStatus LocalNetworkManager::status() const
{
    auto browser = platform_->makeBrowser(kLocalNetworkService);
    if (!browser) {
        return AuthorizationStatus::denied;
    }
    switch (browser->state()) {
    case pp::BrowserState::ready:
        return AuthorizationStatus::authorized;
    case pp::BrowserState::setup:
        return AuthorizationStatus::notDetermined;
    default:
        return AuthorizationStatus::denied;
    }
}

void LocalNetworkManager::requestAuthorization(AuthorizationCompletion completion)
{
    manager_ = platform_->makeBrowser(kLocalNetworkService);
    if (!manager_) {
        printLine("self.broswer is nil");
        return;
    }
    std::weak_ptr<pp::ServiceBrowser> weakBrowser = manager_;
    manager_->setStateHandler([weakBrowser, completion = std::move(completion)](
                                  pp::BrowserState state, std::optional<pp::PlatformError> error) {
        auto browser = weakBrowser.lock();
        if (!browser) {
            return;
        }
        switch (state) {
        case pp::BrowserState::ready:
            printLine(
                "ℹ️ Browser results for Local Network authorization request: " + browser->resultsDescription());
            completion(true, std::nullopt);
            break;
        case pp::BrowserState::cancelled:
            completion(false, std::nullopt);
            break;
        case pp::BrowserState::failed:
            browser->cancel();
            if (error && error->code == pp::kDnsServiceDaemonGone) {
                completion(false, error);
            }
            break;
        case pp::BrowserState::waiting:
            printLine("❌ " + (error ? describe(*error) : std::string()));
            browser->cancel();
            if (error && (error->code == pp::kDnsServiceTimeout || error->code == pp::kDnsServicePolicyDenied)) {
                completion(false, error);
            }
            break;
        case pp::BrowserState::setup:
            break;
        }
    });
    manager_->start();
}

// ---- Notifications

NotificationManager::NotificationManager(Condition condition)
    : PermissionManager(condition)
    , manager_(permissionPlatforms().notifications)
{
}

AuthorizationStatus NotificationManager::status() const
{
    struct Holder {
        std::mutex mutex;
        std::condition_variable arrived;
        bool done = false;
        std::optional<pp::NotificationAuthorization> settings;
    };
    // Shared with the answer, which may come after this read has given up.
    auto holder = std::make_shared<Holder>();
    manager_->requestSettings([holder](std::optional<pp::NotificationAuthorization> settings) {
        std::lock_guard lock(holder->mutex);
        holder->settings = settings;
        holder->done = true;
        holder->arrived.notify_all();
    });
    std::unique_lock lock(holder->mutex);
    if (!holder->arrived.wait_for(lock, kSettingsWait, [&] { return holder->done; }) || !holder->settings) {
        return AuthorizationStatus::notDetermined;
    }
    switch (*holder->settings) {
    case pp::NotificationAuthorization::authorized:
    case pp::NotificationAuthorization::provisional:
    case pp::NotificationAuthorization::ephemeral:
        return AuthorizationStatus::authorized;
    case pp::NotificationAuthorization::notDetermined:
        return AuthorizationStatus::notDetermined;
    case pp::NotificationAuthorization::denied:
        break;
    }
    return AuthorizationStatus::denied;
}

void NotificationManager::requestAuthorization(AuthorizationCompletion completion)
{
    manager_->requestAuthorization(std::move(completion));
}

// ---- Photo library

PhotoLibraryManager::PhotoLibraryManager(Condition condition)
    : PermissionManager(condition)
    , library_(permissionPlatforms().photoLibrary)
{
}

AuthorizationStatus PhotoLibraryManager::status() const
{
    return mediaStatus(library_->authorization());
}

void PhotoLibraryManager::requestAuthorization(AuthorizationCompletion completion)
{
    library_->requestAuthorization([completion = std::move(completion)](pp::MediaAuthorization answer) {
        completion(
            answer == pp::MediaAuthorization::authorized || answer == pp::MediaAuthorization::limited, std::nullopt);
    });
}

// ---- Speech

SpeechManager::SpeechManager(Condition condition)
    : PermissionManager(condition)
    , platform_(permissionPlatforms().speech)
{
}

AuthorizationStatus SpeechManager::status() const
{
    return mediaStatus(platform_->authorization());
}

void SpeechManager::requestAuthorization(AuthorizationCompletion completion)
{
    platform_->requestAuthorization([completion = std::move(completion)](pp::MediaAuthorization answer) {
        if (answer != pp::MediaAuthorization::notDetermined) {
            completion(answer == pp::MediaAuthorization::authorized, std::nullopt);
        }
    });
}

std::shared_ptr<PermissionManager> makeDefaultManager(Permission permission)
{
    constexpr auto optional = Condition::optional;
    switch (permission) {
    case Permission::bluetooth:
        return std::make_shared<BluetoothManager>(optional);
    case Permission::camera:
        return std::make_shared<CameraManager>(optional);
    case Permission::location:
        return std::make_shared<DeviceLocationManager>(optional);
    case Permission::localNetwork:
        return std::make_shared<LocalNetworkManager>(optional);
    case Permission::microphone:
        return std::make_shared<MicrophoneManager>(optional);
    case Permission::notification:
        return std::make_shared<NotificationManager>(optional);
    case Permission::photoLibrary:
        return std::make_shared<PhotoLibraryManager>(optional);
    case Permission::speech:
        return std::make_shared<SpeechManager>(optional);
    default:
        return nullptr;
    }
}

} // namespace vendrel::systempermissions
