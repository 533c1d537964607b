#include "app/planogram/PlanogramViewSyncData.h"

#include <string_view>

#include "app/bootstrap/PackageDownloadManager.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/logging/AppSystemEvent.h"
#include "app/planogram/SKRMultipeerSession.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "foundation/coding/Coding.h"

namespace vitrane::app {

using vitrane::app::SKRBluetoothCommunicator;
using vitrane::app::SKRMultipeerSession;

std::shared_ptr<PlanogramViewSyncData> PlanogramViewSyncData::make()
{
    Collaborators collaborators;
    // The application's lifecycle, which the system information reaches.
    collaborators.lifecycle = std::dynamic_pointer_cast<Lifecycle>(SystemInformation::shared()->lifecycle());
    if (const auto& lifecycle = collaborators.lifecycle) {
        collaborators.session = lifecycle->session();
        // The bootstrap the lifecycle made.
        collaborators.downloadManager
            = std::dynamic_pointer_cast<PackageDownloadManager>(lifecycle->downloadAndBootstrapManager());
    }
    return make(std::move(collaborators));
}

std::shared_ptr<PlanogramViewSyncData> PlanogramViewSyncData::make(Collaborators collaborators)
{
    auto model = std::make_shared<PlanogramViewSyncData>(Private{}, std::move(collaborators));
    model->start();
    return model;
}

PlanogramViewSyncData::PlanogramViewSyncData(Private, Collaborators collaborators)
    : collaborators_(std::move(collaborators))
{
    if (collaborators_.makeSettings)
        settings_ = collaborators_.makeSettings();
    bluetoothCommunicator_
        = collaborators_.makeCommunicator ? collaborators_.makeCommunicator() : SKRBluetoothCommunicator::make();
    if (bluetoothCommunicator_)
        bluetoothCommunicator_->setMinimumRSSI(bluetoothMinimumRSSIDefault);
}

// With the object complete: it can be held weakly by the communicator and the peer session.
void PlanogramViewSyncData::start()
{
    std::weak_ptr<PlanogramViewSyncData> weak = weak_from_this();
    syncStateWatch_ = syncState.watch(weak, [](const std::shared_ptr<void>& self) {
        static_cast<PlanogramViewSyncData*>(self.get())->syncStateDidChange();
    });
    if (bluetoothCommunicator_) {
        bluetoothCommunicator_->setListeningDelegate(weak);
        bluetoothCommunicator_->startListening();
    }
    multipeerSession_ = collaborators_.makePeerSession ? collaborators_.makePeerSession()
                                                       : SKRMultipeerSession::initAsAdvertiserWithDiscoveryInfo({});
    if (multipeerSession_) {
        multipeerSession_->shouldConnectToBrowserBlock
            = [weak](SKRMultipeerSession&, const SKRMultipeerSession::PeerID&, const std::string& context) {
                  const auto self = weak.lock();
                  return self && self->acceptsInvitation(context);
              };
    }
}

PlanogramViewSyncData::~PlanogramViewSyncData()
{
    syncStateWatch_.cancel();
    if (bluetoothCommunicator_) {
        // The communicator is this model's own: nobody else listens through it.
        bluetoothCommunicator_->setListeningDelegate({});
        bluetoothCommunicator_->stopListening();
    }
    // The invitation filter stays: holding the model weakly, it now declines every peer.
    if (multipeerSession_)
        multipeerSession_->stopSearching();
}

void PlanogramViewSyncData::syncStateDidChange()
{
    if (syncState.get() == PlanoState::holdPlanoDeviceNearby && bluetoothCommunicator_)
        bluetoothCommunicator_->startListening();
}

void PlanogramViewSyncData::setPlanogramErrorMessage(std::optional<std::string> message)
{
    planogramErrorMessage_ = std::move(message);
    if (planogramErrorMessage_) {
        // The error is in place before the state announces itself, so observers see both.
        planoError_ = PlanoSyncError::retry;
        syncState = PlanoState::holdPlanoDeviceNearby;
    } else {
        planoError_ = std::nullopt;
    }
}

void PlanogramViewSyncData::bluetoothCommunicatorDidReceiveData(
    SKRBluetoothCommunicator&, const std::string& data, const std::shared_ptr<vitrane::app::SKRPeripheral>&)
{
    receiveBeamedPlanogramID(data);
}

void PlanogramViewSyncData::receiveBeamedPlanogramID(const std::string& bytes)
{
    if (bluetoothCommunicator_)
        bluetoothCommunicator_->stopListening();
    planogramID = repairedUTF8(bytes);
    if (planogramID->empty()) {
        if (bluetoothCommunicator_)
            bluetoothCommunicator_->startListening();
        return;
    }
    syncState = PlanoState::beaming;
    requestPlanogramDetails(*planogramID);
    if (multipeerSession_) {
        multipeerSession_->startSearchingWithTimeout(peerSearchTimeout,
            [weak = weak_from_this()](SKRMultipeerSession&, const std::optional<SKRMultipeerSession::Error>&) {
                if (const auto self = weak.lock())
                    self->peerSearchFinished();
            });
    }
}

void PlanogramViewSyncData::requestPlanogramDetails(const std::string& identifier)
{
    const auto generation = ++requestGeneration_;
    planogramDetailsDidRespond_ = false;
    planogramImageDidRespond_ = false;
    selectedProductSet_.reset();
    applySelectedProductSet();
    setPlanogramErrorMessage(std::nullopt);

    const ProductManager manager(
        collaborators_.productRequests ? *collaborators_.productRequests : ProductManager::applicationCollaborators());
    manager.fetchProducts(identifier,
        [weak = weak_from_this(), generation, identifier](bool success, std::optional<ProductManager::Body> body) {
            const auto self = weak.lock();
            // An answer to a request that a newer one replaced is dropped.
            if (!self || self->requestGeneration_ != generation)
                return;
            self->handlePlanogramDetails(success, body, identifier);
        });
}

void PlanogramViewSyncData::handlePlanogramDetails(
    bool success, const std::optional<std::vector<std::uint8_t>>& data, const std::string& askedPlanogramID)
{
    if (success && data) {
        planogramID = askedPlanogramID;
        const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        auto decoded = foundation::coding::decode<essentials::ProductSet>(text);
        selectedProductSet_.reset();
        if (decoded.isSuccess()) {
            selectedProductSet_ = std::move(decoded.value());
            selectedProductSet_->planogramID = askedPlanogramID;
        }
        applySelectedProductSet();
    } else {
        selectedProductSet_.reset();
        setPlanogramErrorMessage(std::string(unknownErrorMessage));
    }
    planogramDetailsDidRespond_ = true;
    updateSyncStateIfDone();
}

void PlanogramViewSyncData::updateSyncStateIfDone()
{
    if (planogramDetailsDidRespond_ && !planogramErrorMessage_)
        syncState = PlanoState::done;
}

void PlanogramViewSyncData::applySelectedProductSet()
{
    if (selectedProductSet_) {
        heroProduct_ = selectedProductSet_->heroProduct;
        otherProducts_ = selectedProductSet_->otherProducts;
        isLindrelBundleType_ = selectedProductSet_->isLindrel;
    } else {
        heroProduct_.reset();
        otherProducts_.reset();
        isLindrelBundleType_.reset();
    }
}

void PlanogramViewSyncData::peerSearchFinished()
{
    planogramImageDidRespond_ = true;
    updateSyncStateIfDone();
}

bool PlanogramViewSyncData::acceptsInvitation(const std::optional<std::string>& context) const
{
    // Nothing beamed yet (or an empty beam): no peer may connect.
    if (!context || !planogramID || planogramID->empty())
        return false;
    return repairedUTF8(*context) == *planogramID;
}

void PlanogramViewSyncData::registerStore(const vitrane::core::Store& store)
{
    const auto& session = collaborators_.session;
    if (!session)
        return;
    session->selectedStore = store;
    session->selectedProductSet = selectedProductSet_;
    if (!session->selectedProductSet.get() || !session->selectedStore.get())
        return;
    if (collaborators_.startRegistration)
        collaborators_.startRegistration(false);
    else if (collaborators_.downloadManager)
        collaborators_.downloadManager->registerAndDownloadAndBootstrap(false, std::nullopt);
}

} // namespace vitrane::app
