#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ports/LifecyclePorts.h"
#include "app/registration/RegistrationManager.h"
#include "foundation/core/AnyError.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Publisher.h"

namespace platform {
class Progress;
struct Coordinate;
} // namespace platform
namespace vitrane::core {
class NetworkRequestManager;
struct OnDevicePreviewSettings;
} // namespace vitrane::core

namespace vitrane::app {

class Session;
class VideoDownloadManager;

// Carries a new device through its first start-up with content: registers it with the server,
// downloads the package the server assigns and checks its digest, downloads the attract-loop
// videos, and then hands over to the lifecycle's registration sequence, whose install task
// unpacks the package and shows it. Its progress
// is observable state; the visible effects are its system events, analytics events, the session's
// selections and the sequence it starts. Used on the main queue, where every step runs.
class PackageDownloadManager : public platform::ObservableObject,
                               public LifecyclePackageDownloads,
                               public std::enable_shared_from_this<PackageDownloadManager> {
public:
    // The bootstrap step; the raw values are the case names.
    enum class DownloadState { idle, registration, package, videos, noVideoPublishedFailure, failed };
    static std::string_view rawValue(DownloadState state);
    // Nothing for any other text.
    static std::optional<DownloadState> downloadState(std::string_view rawValue);

    struct Collaborators {
        std::shared_ptr<Session> session;
        // Sends the preview's store-list request.
        std::shared_ptr<vitrane::core::NetworkRequestManager> requestManager;
        std::shared_ptr<RegistrationManager> registrationManager;
        // A new video download manager for each video step.
        std::function<std::shared_ptr<VideoDownloadManager>()> makeVideoDownloadManager;
        // The device's current location, when one is known.
        std::function<std::optional<platform::Coordinate>()> currentLocation;
        // Whether the application runs as the builder's preview.
        std::function<bool()> isBuilderPreviewMode;
        // Starts the lifecycle's registration sequence without aborting the running one.
        std::function<void()> startRegistrationSequence;
        // The current locale identifier; the system's when not given.
        std::function<std::string()> currentLocaleIdentifier;
    };

    explicit PackageDownloadManager(Collaborators collaborators);
    ~PackageDownloadManager() override;
    PackageDownloadManager(const PackageDownloadManager&) = delete;
    PackageDownloadManager& operator=(const PackageDownloadManager&) = delete;

    // --- Published: every change announces itself.

    // Read only; assigned through setState, which keeps previousState.
    platform::Published<DownloadState> state{this, DownloadState::idle};
    // Progress of the video download, 0 to 1.
    platform::Published<double> fractionCompleted{this, 0.0};
    // The last failure of a step.
    platform::Published<std::optional<foundation::AnyError>> downloadError{this};
    // The progress of the running download (package or videos).
    platform::Published<std::shared_ptr<platform::Progress>> downloadProgress{this};

    // --- Plain.

    // The media-server device type of the video download; "" when the registration named none.
    const std::string& zmmDeviceType() const { return zmmDeviceType_; }
    const std::optional<RegistrationManager::RegisterResponse>& registrationResponse() const
    {
        return registrationResponse_;
    }
    DownloadState previousState() const { return previousState_; }
    // Whether the video fraction is being followed.
    bool isObservingFraction() const { return static_cast<bool>(cancellable_); }

    // --- Steps.

    // A device's first start: the bootstrap of the session's selected store and product set
    // (registration not as a device preview, no preview archive).
    void startBootstrap() override;
    // The on-device preview: resolves the preview's store, selects it and a product set made of
    // the preview's products on the session, and half a second later runs the bootstrap as a
    // device preview.
    void startBootstrap(const vitrane::core::OnDevicePreviewSettings& settings) override;
    // Registration, then package, then videos, then the registration sequence.
    void registerAndDownloadAndBootstrap(bool asDevicePreview, std::optional<std::string> previewArchiveID);
    // The package step (started by the registration step).
    void startPackageDownload();
    // The video step (started by the package step).
    void startVideoDownload();
    // The hand-over (half a second after the video step ends).
    void startRegistrationSequence();

    // The pause before the preview's registration and before the hand-over.
    static constexpr double handOverDelay = 0.5;
    // The video fraction passes on only after this long without a newer value.
    static constexpr double fractionDebounceInterval = 1.0 / 24.0;
    // A fraction as published: at most 1, not-a-number as 1.
    static double clampedFraction(double value);
    // Follows a download's fraction into fractionCompleted, debounced on the main queue and
    // clamped; replaces the fraction followed before (the video step follows its download).
    void observeFraction(platform::AnyPublisher<double, platform::Never> fraction);

private:
    void setState(DownloadState newState);
    void handleRegistration(RegistrationManager::RegisterResult result);
    void handlePackageOutcome(foundation::TaskOutcome outcome);
    void fetchSupportedLocalizations();
    std::weak_ptr<PackageDownloadManager> weakSelf() { return weak_from_this(); }

    Collaborators collaborators_;
    std::string zmmDeviceType_;
    std::optional<RegistrationManager::RegisterResponse> registrationResponse_;
    DownloadState previousState_ = DownloadState::idle;
    platform::AnyCancellable cancellable_;
    std::shared_ptr<VideoDownloadManager> videoDownloadManager_;
};

} // namespace vitrane::app
