#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}
namespace vitrane::core {
class NetworkRequestManager;
}

namespace vitrane::app {

// Asks the content server for the product set of one planogram, for the store staff selected,
// and hands the raw answer back undecoded. Make one for each request; the request keeps running
// when the instance goes, and its completion does not refer to it. Main thread.
class ProductManager {
public:
    using Body = std::vector<std::uint8_t>;
    // Success (a 2xx answer) and its body (zero bytes when the server sent none); (false, none) for
    // every failure.
    using Completion = std::function<void(bool success, std::optional<Body> body)>;
    // The same for callers that take the body as a shared block of bytes, null without one.
    using BridgedCompletion = std::function<void(bool success, std::shared_ptr<const Body> body)>;

    struct Collaborators {
        // The session's standard defaults, which hold the selected store's number.
        std::shared_ptr<platform::UserDefaults> userDefaults;
        // Sends the request (the application's request manager).
        std::shared_ptr<vitrane::core::NetworkRequestManager> requestManager;
    };

    // Over the application's lifecycle: its session's defaults and its request manager.
    ProductManager();
    explicit ProductManager(Collaborators collaborators);

    // The application's collaborators now; empty ones while the application has no lifecycle.
    static Collaborators applicationCollaborators();

    // Calls the completion exactly once: inside the call when no store number is saved ("No store
    // has been selected" as an error event) or the request cannot be made, else on the main queue
    // with the server's answer. A request that got no answer is also reported as an error event
    // with the request's transaction identifier and the "fetch plano error" analytics event.
    void fetchProducts(const std::string& planogramID, Completion completion) const;
    // The same request, for callers that take the body as shared bytes.
    void bridgedFetchProducts(const std::string& planogramID, BridgedCompletion completion) const;

    // The message of the missing store number.
    static constexpr const char* noStoreMessage = "No store has been selected";

private:
    Collaborators collaborators_;
};

} // namespace vitrane::app
