#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/server/StoreEndpoints.h"
#include "content/dataservices/Store.h"
#include "content/dataservices/StoreHours.h"
#include "platform/reactive/Subject.h"

namespace vitrane::core {
class NetworkRequestManager;
class SystemDataService;
} // namespace vitrane::core

namespace vitrane::app {

// Asks the server for the list of all stores and for the opening hours of one store, for the
// chosen store or after the server reported new hours. Holds nothing of its own but its way to
// the request manager; the list of stores is shared by the whole application.
class StoreManager {
public:
    using StoreHoursResult = StoreHoursUpdateResult;
    using StoreHoursCompletion = std::function<void(StoreHoursResult)>;

    struct Collaborators {
        // The application's request manager, read at each request (null: nothing is sent).
        std::function<std::shared_ptr<vitrane::core::NetworkRequestManager>()> networkManager;
        // Knows the countries that stores are completed with; the shared one when null.
        std::shared_ptr<vitrane::core::SystemDataService> systemDataService;
    };

    explicit StoreManager(Collaborators collaborators);
    virtual ~StoreManager();

    // Fetches every store; those whose country the system data service knows (by the two-letter
    // code) get the full country, the others are dropped with an error event; the rest, sorted by
    // store number as text, replace allStores on the main queue. A failed fetch changes nothing.
    virtual void fetchAllStores();
    // The store's hours, decoded from the answer; the completion runs on the main queue (at once
    // when no request can be built for the store).
    void fetchStoreHours(const vitrane::core::Store& store, StoreHoursCompletion completion);
    // The hours the server has for the notify UUID; the answer is handled by
    // handleStoreHoursUpdate on the network response queue, where the completion runs.
    void fetchStoreHoursUpdate(const std::string& notifyUUID, StoreHoursCompletion completion);

    // The stores of the last successful fetchAllStores(), initially none; replaced whole on the
    // main queue, and published there.
    static const platform::CurrentValueSubject<std::vector<vitrane::core::Store>>& allStores();

    // The stores whose country is known, each with the full country, sorted by number as text; an
    // error event for each store dropped.
    static std::vector<vitrane::core::Store> completedStores(
        std::vector<vitrane::core::Store> stores, const vitrane::core::SystemDataService& dataService);

private:
    Collaborators collaborators_;
};

} // namespace vitrane::app
