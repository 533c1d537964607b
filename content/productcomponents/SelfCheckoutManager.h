#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/productcomponents/SelfCheckoutModel.h"
#include "content/productcomponents/SelfCheckoutStatus.h"
#include "foundation/core/Result.h"
#include "foundation/network/TolvarNetworkError.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

class NetworkRequestManager;
class Package;
struct SelfCheckoutData;

// Asks the back end, after a delay, whether the part numbers of a self-checkout node can be
// bought at the store's self-checkout and publishes the answer as a state, with the QR-code link
// and its GUID in `model`. One per view; everything runs on the main queue. A check waiting for
// its delay holds the manager weakly and is replaced by the next check; a request already sent
// is not cancelled.
class SelfCheckoutManager final : public platform::ObservableObject,
                                  public std::enable_shared_from_this<SelfCheckoutManager> {
public:
    using State = SelfCheckoutModel::State;
    using Completion = std::function<void(State)>;
    using StatusResult = foundation::Result<SelfCheckoutStatus, foundation::network::TolvarNetworkError>;

    // Made with std::make_shared (the scheduled check holds the manager weakly).
    SelfCheckoutManager(std::vector<std::string> partNumbers, std::shared_ptr<Package> package,
        std::shared_ptr<NetworkRequestManager> network);
    ~SelfCheckoutManager() override;

    const std::shared_ptr<SelfCheckoutModel>& model() const { return model_; }
    State state() const { return state_; }
    const platform::Published<State>& statePublished() const { return state_; }
    const std::vector<std::string>& partNumbers() const { return partNumbers_; }
    const std::shared_ptr<Package>& package() const { return package_; }
    const std::shared_ptr<NetworkRequestManager>& network() const { return network_; }

    // A mock state other than empty is published at once (no request, no completion, the waiting
    // check left alone). Otherwise the waiting check is replaced by one that runs `delay` seconds
    // from now: with both checks switched off it publishes empty, else it sends the request.
    void checkAvailability(const SelfCheckoutData& data, double delay, Completion completion);
    // The value sent as "storeSelfCheckoutStatus": false when an eligibility entry of one of the
    // part numbers holds exactly "false", else the settings' isSelfCheckoutEnabled.
    bool isSelfCheckoutEligible(const SelfCheckoutData& data) const;
    // Sends the request; its outcome goes through handleStatusResult, then a failure is reported.
    void fetchSelfCheckoutStatus(const SelfCheckoutData& data, Completion completion);
    // Applies an outcome: the state of the answer (published only when it changes), the GUID and
    // the link (set only when it changes), then the completion; a failure clears link and GUID
    // and ends in empty.
    void handleStatusResult(const StatusResult& result, const SelfCheckoutData& data, const Completion& completion);

    // The part numbers as the failure messages print them: ["A", "B"].
    static std::string partNumbersDescription(const std::vector<std::string>& partNumbers);

private:
    struct PendingCheck;

    void setState(State state);

    std::shared_ptr<SelfCheckoutModel> model_ = std::make_shared<SelfCheckoutModel>();
    platform::Published<State> state_{this, State::loading};
    std::shared_ptr<PendingCheck> checkAvailabilityWork_;
    std::vector<std::string> partNumbers_;
    std::shared_ptr<Package> package_;
    std::shared_ptr<NetworkRequestManager> network_;
};

} // namespace vitrane::core
