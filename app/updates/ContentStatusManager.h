#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/session/ContentStatusMap.h"
#include "foundation/core/Result.h"
#include "foundation/network/TolvarNetworkError.h"

namespace vitrane::core {
class Endpoint;
class NetworkRequestManager;
} // namespace vitrane::core

namespace vitrane::app {

class Session;

// Asks the server which notify UUID it holds for every kind of content and compares the answer
// with the device's map. Keeps no state between requests; several may be in flight.
class ContentStatusManager {
public:
    struct Status {
        // The server's map: the answer's entries whose key is a raw value.
        ContentStatusMap::Map serverStatus;
        // The kinds that differ from the device's map (a server "1" never does).
        std::vector<ContentAssetID> differingAssets;
    };
    using Outcome = foundation::Result<Status, foundation::network::TolvarNetworkError>;
    using Completion = std::function<void(Outcome)>;

    ContentStatusManager(
        std::shared_ptr<Session> session, std::shared_ptr<vitrane::core::NetworkRequestManager> networkManager);

    // GET "/api/v1/device/status", sent without authentication.
    static vitrane::core::Endpoint contentStatusEndpoint();

    // Sends the status request. The answer is read on the network response queue; everything that
    // touches the session (the check date, the device's map) and the completion run on the main
    // queue. A transport failure or a status outside 200-299 sends the error event "Failed to get
    // device content status: <error>"; a body that is no object of texts fails with
    // invalidDataWithSuccessfulStatusCode without an event. On failure the device's map and
    // "contentUpdateCheckDate" stay as they were. The completion is called once.
    void fetchContentStatus(Completion completion);

private:
    std::shared_ptr<Session> session_;
    std::shared_ptr<vitrane::core::NetworkRequestManager> networkManager_;
};

} // namespace vitrane::app
