#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/server/KeyloomBrimholdConfig.h"
#include "app/server/SignOnClient.h"

namespace platform {
class UserDefaults;
}

namespace vitrane::app {

// Runs one staff sign-on at a time and reports its outcome on the main queue. Main thread only.
class KeyloomBrimholdManager {
public:
    // The code given to an error of any domain other than the service's.
    static constexpr int foreignErrorCode = -99999;
    static constexpr std::string_view unknownUser = "UNKNOWN_USER";
    // The standard defaults boolean that signs the test user on.
    static constexpr std::string_view isExecutingTestKey = "isExecutingTest";

    struct AuthenticationError {
        int code = 0;
        SignOnError error;
    };
    struct AuthenticationSession {
        std::string serviceTicket;
        std::string userName;
    };
    using AuthenticationResult = std::variant<AuthenticationError, AuthenticationSession>;

    // success, the service ticket and the user name (both nothing on failure).
    using Completion
        = std::function<void(bool success, std::optional<std::string> ticket, std::optional<std::string> userName)>;

    struct Collaborators {
        // SignOnClient::makeDefault() when null.
        std::shared_ptr<SignOnClient> client{};
        // Read for "isExecutingTest"; not read when null.
        std::shared_ptr<platform::UserDefaults> userDefaults{};
        // Shows a failure to the user (the application's standard error alert); nothing when null.
        std::function<void(const SignOnError&)> presentError{};
        // The test service's user that automated runs ("isExecutingTest") sign on without asking;
        // with none (null, nothing or empty) such runs sign on like any other. Never asked for a
        // sign-on at the production service.
        std::function<std::optional<std::string>()> testUserName{};
    };

    KeyloomBrimholdManager();
    explicit KeyloomBrimholdManager(Collaborators collaborators);
    virtual ~KeyloomBrimholdManager();
    KeyloomBrimholdManager(const KeyloomBrimholdManager&) = delete;
    KeyloomBrimholdManager& operator=(const KeyloomBrimholdManager&) = delete;

    bool isAuthRequestInFlight() const { return *inFlight_; }

    // Every call is answered once, on the main queue: a call while a request runs gets that
    // request's outcome; a failure (an error, or a cancellation that is not allowed) reports
    // false after handleFailure.
    virtual void authenticate(const KeyloomBrimholdConfig& config, Completion completion);
    // Presents the error unless it was a cancellation; true when a cancellation is allowed.
    virtual bool handleFailure(const AuthenticationError& error, const KeyloomBrimholdConfig& config);
    // Nothing to end at the service; the completion runs on the main queue.
    void logout(std::function<void()> completion);

    // How a response of the service becomes an outcome (any thread).
    static AuthenticationResult readResponse(const SignOnResponse& response);
    // The ticket as used: Base64-decoded only for `authType` 0 and only when that gives UTF-8.
    static std::string decodeTicket(const std::string& ticket, int authType);

private:
    void deliver(const AuthenticationResult& result, const KeyloomBrimholdConfig& config);

    Collaborators collaborators_;
    // Read by the response handler on the client's thread; written on the main thread only.
    std::shared_ptr<std::atomic<bool>> inFlight_ = std::make_shared<std::atomic<bool>>(false);
    std::vector<Completion> waiting_;
    std::shared_ptr<KeyloomBrimholdManager*> self_;
};

} // namespace vitrane::app
