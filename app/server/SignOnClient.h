#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vitrane::app {

// The retailer's staff sign-on service as the application calls it: one request, answered once,
// on any thread, with a ticket and the user name or with an error. The service shows its own
// sign-on screens.
inline constexpr std::string_view signOnErrorDomain = "KeyloomErrorDomain";
// The user closed the sign-on.
inline constexpr int signOnCancelledCode = -100;
// The key of the client-message application identifier among the fallback parameters.
inline constexpr std::string_view signOnClientMessageAppIDKey = "KLClientMessageAppID";

struct SignOnRequest {
    // 0: the production service; 1: the test service.
    int environment = 1;
    int appID = 0;
    bool canUseFallbackAuth = true;
    std::map<std::string, std::string> fallbackAuthClientParameters{};
    // Signs a given user on without asking (automated test runs).
    bool useDelegatedIdentity = false;
    std::optional<std::string> userName{};
};

struct SignOnError {
    std::string domain{};
    int code = 0;
    std::string description{};
};

struct SignOnResponse {
    std::optional<SignOnError> error{};
    std::optional<std::string> userName{};
    std::optional<std::string> serviceTicket{};
    // 0: the ticket arrives Base64-encoded.
    int authType = 0;
};

// The address of the sign-on page of the production (0) or the test (1) service, as the
// configuration names it; nothing when none is configured.
using SignOnAddressLookup = std::function<std::optional<std::string>(int environment)>;

class SignOnClient {
public:
    using Completion = std::function<void(SignOnResponse)>;

    virtual ~SignOnClient() = default;
    // The completion is called once, on a thread of the client's choice.
    virtual void authenticate(const SignOnRequest& request, Completion completion) = 0;
    // False when no sign-on service can be reached, so that every request fails at once (the
    // program's client: after a request found no sign-on address or no display).
    virtual bool isServiceAvailable() const { return true; }

    // The program's client: the sign-on service's own page in a window of the program, at the
    // address the lookup gives for the request's service (app/signon/WebSignOnClient.h). Without
    // a lookup every request fails at once.
    static std::shared_ptr<SignOnClient> makeDefault(SignOnAddressLookup addresses = {});
};

} // namespace vitrane::app
