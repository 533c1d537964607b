#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/server/DeviceFacts.h"
#include "app/server/SessionSnapshot.h"
#include "content/backend/Endpoint.h"

namespace vitrane::app {

class Configuration;

// The number that identifies this application to the content server and to the staff sign-on
// service, six decimal digits, the same in every environment.
inline constexpr std::string_view applicationIdentifierNumber = "204815";
inline std::string applicationIdentifier()
{
    return std::string(applicationIdentifierNumber);
}

// The base address of the current environment and the common headers of every request to the
// content server, for the request manager.
class QVXEndpointAdapter final : public vitrane::core::EndpointAdapting {
public:
    struct Collaborators {
        // Names the server of the current environment.
        std::shared_ptr<Configuration> configuration;
        // Its secret, token, stores and defaults are read for every request.
        std::weak_ptr<Session> session;
        DeviceFacts deviceFacts = DeviceFacts::system();
        // The application identifier; applicationIdentifier() when empty.
        std::string applicationID;
    };

    explicit QVXEndpointAdapter(Collaborators collaborators, std::optional<vitrane::core::URLCache> urlCache = {});

    // The current environment's address, taken on the first read and kept for the run (an
    // environment change ends the program); "" when the environment has no server.
    std::string baseURL() const override;
    // Built afresh for every request (a new transaction identifier each time).
    vitrane::core::Endpoint::HeaderFields headerFields(foundation::network::RequestMode mode) const override;
    std::optional<vitrane::core::URLCache> urlCache() const override;
    void setUrlCache(std::optional<vitrane::core::URLCache> cache) override;

    // Base64 of HMAC-SHA256 over "<application identifier>_<timestamp>" keyed with the secret's
    // UTF-8 bytes as they are.
    static std::string accessKey(std::string_view applicationID, std::string_view timestamp, std::string_view secret);

private:
    struct RunState {
        std::once_flag baseURLOnce;
        std::string baseURL;
    };

    Collaborators collaborators_;
    std::shared_ptr<RunState> run_ = std::make_shared<RunState>();
    mutable std::mutex cacheMutex_;
    std::optional<vitrane::core::URLCache> urlCache_;
};

} // namespace vitrane::app
