#pragma once

#include <functional>
#include <vector>

#include "foundation/future/Future.h"
#include "foundation/network/HTTPHeader.h"

namespace foundation::network {

// Whether the access token that requests carry can be used.
enum class AuthTokenState { tokenValid, tokenRefreshing, tokenExpired };

// The source of a network manager's token state and of token refreshes.
class Authenticator {
public:
    // Whether the refresh worked, and the header fields to put into the requests that waited
    // (possibly none).
    using RefreshCompletion = std::function<void(bool success, std::vector<HTTPHeader> headers)>;

    virtual ~Authenticator() = default;
    // May be read twice for one request.
    virtual AuthTokenState tokenState() const = 0;
    // Starts a refresh; calls the completion once, on any thread.
    virtual void refreshToken(RefreshCompletion completion) = 0;
};

// An authenticator whose refresh is a future.
class AuthenticatorAsync : public Authenticator {
public:
    struct Refresh {
        bool success = false;
        std::vector<HTTPHeader> headers;
    };

    virtual Future<Refresh> refreshTokenAsync() = 0;

    // Calls the completion on the thread that completes the future.
    void refreshToken(RefreshCompletion completion) final
    {
        refreshTokenAsync().onComplete(
            Dispatch::immediate, [completion = std::move(completion)](const Refresh& refresh) {
                completion(refresh.success, refresh.headers);
            });
    }
};

} // namespace foundation::network
