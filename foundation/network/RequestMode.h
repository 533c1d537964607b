#pragma once

namespace foundation::network {

// Whether a request needs the authentication token, which decides the queue that runs it.
enum class RequestMode {
    authRequest, // part of the authentication exchange itself: the safe queue
    requiresAuth, // waits while the token is refreshed: the suspendable request queue
    noAuth, // the safe queue
};

} // namespace foundation::network
