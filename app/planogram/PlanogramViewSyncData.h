#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/essentials/Product.h"
#include "app/essentials/ProductSet.h"
#include "app/planogram/PlanoState.h"
#include "app/planogram/ProductManager.h"
#include "app/planogram/SKRBluetoothCommunicator.h"
#include "content/dataservices/Store.h"
#include "platform/reactive/ObjectWatch.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::app {
class SKRMultipeerSession;
}

namespace vitrane::app {

class Lifecycle;
class PackageDownloadManager;
class Session;
class PlanogramDemoContent;

// The model of the planogram sync step of the device set-up: it listens for the planogram tablet's
// Bluetooth beam, takes the beamed bytes as the planogram identifier, asks the server for that
// planogram's product set, makes the device visible to the tablet over the peer session for ten
// seconds meanwhile, and publishes its progress in `syncState`. When staff confirm the result,
// `registerStore` writes store and product set into the session and starts the registration.
//
// Only `syncState` publishes; the views read the other fields when they re-render. Main thread
// only: the communicator, the peer session and the request all deliver there. Callbacks that may
// outlive the model (request completions, the invitation filter, the search completion) hold it
// weakly and do nothing once it is gone.
class PlanogramViewSyncData final : public platform::ObservableObject,
                                    public vitrane::app::SKRBluetoothCommunicatorListeningDelegate,
                                    public std::enable_shared_from_this<PlanogramViewSyncData> {
public:
    struct Collaborators {
        // The application's lifecycle (may be null in tests of the model alone).
        std::shared_ptr<Lifecycle> lifecycle;
        // The lifecycle's session.
        std::shared_ptr<Session> session;
        // The demo content to remove before an installation (the settings window's content data);
        // may give null, and is not given by make(): the settings window hands its own removal to
        // the planogram views (PlanogramViewInputs::removeDemoContent).
        std::function<std::shared_ptr<PlanogramDemoContent>()> makeSettings;
        // The Bluetooth beam; the system's when not given.
        std::function<std::shared_ptr<vitrane::app::SKRBluetoothCommunicator>()> makeCommunicator;
        // The peer session in advertiser mode without advertised entries; the system's when not given.
        std::function<std::shared_ptr<vitrane::app::SKRMultipeerSession>()> makePeerSession;
        // The bootstrap download model the set-up screens observe; may be null.
        std::shared_ptr<PackageDownloadManager> downloadManager;
        // Starts the device registration; when not given, the download manager's registration
        // (not as a device preview).
        std::function<void(bool isRetry)> startRegistration;
        // Where the details request reads the store number and what sends it; the application's
        // at each request when empty.
        std::optional<ProductManager::Collaborators> productRequests;
    };

    // The application's: its lifecycle, session and Bluetooth and peer services.
    static std::shared_ptr<PlanogramViewSyncData> make();
    static std::shared_ptr<PlanogramViewSyncData> make(Collaborators collaborators);
    // Clears the listening delegate, stops listening and stops the peer search.
    ~PlanogramViewSyncData() override;
    PlanogramViewSyncData(const PlanogramViewSyncData&) = delete;
    PlanogramViewSyncData& operator=(const PlanogramViewSyncData&) = delete;

    // Published. Every assignment of holdPlanoDeviceNearby (also when it is the state already)
    // starts listening again.
    platform::Published<PlanoState> syncState{this, PlanoState::holdPlanoDeviceNearby};

    static constexpr int bluetoothMinimumRSSIDefault = -32;
    // How long the device stays visible to the tablet after a beam.
    static constexpr double peerSearchTimeout = 10;
    // The error message of every failed details request.
    static constexpr const char* unknownErrorMessage = "Unknown error";

    const std::shared_ptr<vitrane::app::SKRBluetoothCommunicator>& bluetoothCommunicator() const
    {
        return bluetoothCommunicator_;
    }
    const std::shared_ptr<vitrane::app::SKRMultipeerSession>& multipeerSession() const { return multipeerSession_; }

    // The current planogram identifier (beamed, or typed on the sync screen).
    std::optional<std::string> planogramID;
    // Set by the sync screen while its manual field holds an identifier.
    bool isManualEntry = false;
    // Set by the planogram sync sheet.
    std::optional<vitrane::core::Store> selectedStore;

    // Set once the latest details request has answered (either way); cleared by a new request.
    bool planogramDetailsDidRespond() const { return planogramDetailsDidRespond_; }
    // Set once the peer search after the latest beam has finished; nothing decides on it.
    bool planogramImageDidRespond() const { return planogramImageDidRespond_; }

    // Setting a message returns the state to holdPlanoDeviceNearby (so listening resumes) and sets
    // planoError to retry; clearing it clears planoError and leaves the state alone.
    const std::optional<std::string>& planogramErrorMessage() const { return planogramErrorMessage_; }
    void setPlanogramErrorMessage(std::optional<std::string> message);
    const std::optional<PlanoSyncError>& planoError() const { return planoError_; }

    const std::optional<essentials::Product>& heroProduct() const { return heroProduct_; }
    const std::optional<std::vector<essentials::Product>>& otherProducts() const { return otherProducts_; }
    const std::optional<bool>& isLindrelBundleType() const { return isLindrelBundleType_; }
    const std::optional<essentials::ProductSet>& selectedProductSet() const { return selectedProductSet_; }

    const std::shared_ptr<Session>& session() const { return collaborators_.session; }
    const std::shared_ptr<Lifecycle>& lifecycle() const { return collaborators_.lifecycle; }
    const std::shared_ptr<PackageDownloadManager>& downloadManager() const { return collaborators_.downloadManager; }
    // The demo content given at creation; may be null (held, never used by this model).
    const std::shared_ptr<PlanogramDemoContent>& settings() const { return settings_; }

    // --- Steps.

    // The beamed bytes: the identifier as repaired UTF-8; an empty one only resumes listening.
    void receiveBeamedPlanogramID(const std::string& bytes);
    // The one road of a details request (beam or the sync screen's Confirm): clears the answer
    // flags, the product set, the products and the error message, and asks the server; only the
    // latest request's answer is applied. The state stays as it is until the answer.
    void requestPlanogramDetails(const std::string& planogramID);
    // The answer of a details request for the identifier asked for.
    void handlePlanogramDetails(
        bool success, const std::optional<std::vector<std::uint8_t>>& data, const std::string& askedPlanogramID);
    // done once the details answered without an error message.
    void updateSyncStateIfDone();
    // The products and the Lindrel flag of the selected set (none without one).
    void applySelectedProductSet();
    // Writes store and product set into the session; starts one registration (not a retry) when
    // the session then holds both.
    void registerStore(const vitrane::core::Store& store);
    // Whether a peer's invitation with this context may connect: only with the beamed identifier.
    bool acceptsInvitation(const std::optional<std::string>& context) const;
    // The end of the peer search after a beam (a connection or the time-out).
    void peerSearchFinished();

    // Listening delegate: the data of a beam.
    unsigned implementedMethods() const override { return didReceiveData; }
    void bluetoothCommunicatorDidReceiveData(vitrane::app::SKRBluetoothCommunicator& communicator,
        const std::string& data, const std::shared_ptr<vitrane::app::SKRPeripheral>& peripheral) override;

private:
    struct Private {
        explicit Private() = default;
    };

public:
    PlanogramViewSyncData(Private, Collaborators collaborators);

private:
    void start();
    void syncStateDidChange();

    Collaborators collaborators_;
    std::shared_ptr<vitrane::app::SKRBluetoothCommunicator> bluetoothCommunicator_;
    std::shared_ptr<vitrane::app::SKRMultipeerSession> multipeerSession_;
    std::shared_ptr<PlanogramDemoContent> settings_;
    bool planogramDetailsDidRespond_ = false;
    bool planogramImageDidRespond_ = false;
    std::optional<std::string> planogramErrorMessage_;
    std::optional<PlanoSyncError> planoError_;
    std::optional<essentials::Product> heroProduct_;
    std::optional<std::vector<essentials::Product>> otherProducts_;
    std::optional<bool> isLindrelBundleType_;
    std::optional<essentials::ProductSet> selectedProductSet_;
    // Counts details requests; an answer of an earlier one is dropped.
    std::uint64_t requestGeneration_ = 0;
    platform::ObjectWatch syncStateWatch_;
};

} // namespace vitrane::app
