#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/productcomponents/PersonalizedCompareData.h"
#include "content/providers/ComplexViewBuilders.h"
#include "foundation/network/TolvarNetworkError.h"
#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Subject.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class NetworkRequestManager;
class Package;

// The compare session of one personalised-compare node: it asks the server for a link (shown as a
// QR code), works out when the link expires and then waits for the device the shopper chose for
// it, told by a remote notification or by polling the server, until a selection arrives or the
// link expires. One manager per node (by its state-property key) lives in a process-wide registry
// until its package closes. Main thread only.
class PersonalizedCompareManager : public PackageViewManagers<PersonalizedCompareManager>,
                                   public platform::ObservableObject,
                                   public std::enable_shared_from_this<PersonalizedCompareManager> {
    struct Key {
        explicit Key() = default;
    };

public:
    using WallTime = std::chrono::system_clock::time_point;
    using TolvarNetworkError = foundation::network::TolvarNetworkError;
    // None on success.
    using Completion = std::function<void(const std::optional<TolvarNetworkError>&)>;

    // The category of the remote notifications that carry a selection.
    static constexpr std::string_view notificationCategoryIdentifier = "PERSONALIZED_COMPARE";
    // Inside the content builder the manager uses sample values and selects a device by itself.
    static constexpr std::string_view builderBundleIdentifier = "com.vastel.ozt.VitraneBuilder";
    static constexpr std::string_view builderPartNumber = "QXWT7ZZ/B";
    static constexpr std::string_view builderPMID = "Brellan13_4";
    static constexpr std::string_view builderStoreNumber = "R123";
    static constexpr std::string_view builderSelectedDevice = "brellan.brellan8";
    static constexpr std::chrono::seconds builderSelectionDelay{5};
    // What the mock state shows.
    static constexpr std::string_view mockLink = "https://example.com/";
    static constexpr std::string_view mockGuid = "This is a mock guid";

    // The node's manager: the registered one unchanged (request manager and package are not
    // handed to it), else a new one registered under the node's key.
    static std::shared_ptr<PersonalizedCompareManager> shared(std::shared_ptr<NetworkRequestManager> network,
        std::shared_ptr<Package> package, std::shared_ptr<ui::ViewData> viewData);
    // Drops the managers of packages with this package's identifier, then sends none on the
    // selection subject (also when none was dropped).
    static void removeManagers(const Package& package);
    // Whether the manager serves the package (by its manifest's identifier); removeManagers()
    // drops such managers when the package closes.
    bool belongsTo(const Package& package) const;
    // The device last chosen through any compare session; device pickers follow it.
    static const platform::CurrentValueSubject<std::optional<std::string>>& globallySelectedDeviceSubject();

    PersonalizedCompareManager(Key, std::shared_ptr<NetworkRequestManager> network, std::shared_ptr<Package> package,
        std::shared_ptr<ui::ViewData> viewData);
    // Stops listening first.
    ~PersonalizedCompareManager() override;

    platform::Published<LoadableViewState> state{this, LoadableViewState::loading};
    // The compare link, the content of the QR code.
    platform::Published<std::optional<std::string>> link{this};
    // The device chosen through the link. Every assignment stops listening once it is announced.
    const platform::Published<std::optional<std::string>>& selectedDeviceIdentifier() const
    {
        return selectedDeviceIdentifier_;
    }
    void setSelectedDeviceIdentifier(std::optional<std::string> identifier);

    const std::optional<std::string>& guid() const { return guid_; }
    const std::optional<WallTime>& expirationDate() const { return expirationDate_; }
    const std::shared_ptr<NetworkRequestManager>& network() const { return network_; }
    const std::shared_ptr<Package>& package() const { return package_; }
    const std::shared_ptr<ui::ViewData>& viewData() const { return viewData_; }
    // Whether a notification observer or a polling timer is installed.
    bool isListening() const { return static_cast<bool>(pushObserverToken_) || pollingTimer_.has_value(); }

    // Loading, then the mock state or a link request whose answer makes the manager ready (and
    // listening) or failed; the completion hears the outcome after the manager took it.
    void requestCompareLink(Completion completion = {});
    // Loading, no link and the empty selection (which stops listening). The identifier and expiry
    // stay; a request under way is not cancelled.
    void reset();
    void compareLinkReceived(std::string qrCode, std::string uuid);
    void compareLinkFailed(const TolvarNetworkError& error);
    // Whether the link's expiry lies after now (platform clock); otherwise says so as an event.
    bool canAcceptDeviceSelection() const;
    // When the link expires: the seconds since 1970 of its first "expires" query item read whole
    // as a number, else the far future.
    static WallTime expirationDate(const std::optional<std::string>& link);
    // Ends any earlier listening, then waits for a selection by notification and, with a positive
    // package interval, by polling; in builder mode selects the sample device after 5 seconds.
    // Nothing when the link has expired. Hops onto the main queue when called elsewhere.
    void startListeningForSelection();
    void stopListeningForSelection();

private:
    void pollingTimerFired();
    void handlePushNotification(const platform::Notification& notification);
    PersonalizedCompareData customData() const;

    platform::Published<std::optional<std::string>> selectedDeviceIdentifier_{this};
    std::optional<std::string> guid_;
    std::optional<WallTime> expirationDate_;
    platform::NotificationObserverToken pushObserverToken_;
    std::optional<platform::DispatchSourceTimer> pollingTimer_;
    std::shared_ptr<NetworkRequestManager> network_;
    std::shared_ptr<Package> package_;
    std::shared_ptr<ui::ViewData> viewData_;
};

// Whether the program runs inside the content builder (by its bundle identifier).
bool isRunningInContentBuilder();

} // namespace vitrane::core
