#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vitrane::app {

class Session;

// What the server requests read of the session, taken together: the session belongs to the main
// thread, while requests are built on whichever thread sends them.
struct SessionSnapshot {
    std::optional<std::string> deviceSharedSecretKey;
    std::optional<std::string> qvxAuthToken;
    // The store number of the store saved at bootstrap.
    std::optional<std::string> bootstrappedStoreNumber;
    // Standard defaults: "deviceID", "storeNumber" and "deviceIDKey".
    std::optional<std::string> deviceID;
    std::optional<std::string> storeNumber;
    std::optional<std::string> deviceIDKey;

    // The device's number in effect: the one authorisation gave the session ("deviceIDKey"), which
    // belongs with the session's shared secret, else the one a builder's launch names ("deviceID").
    std::optional<std::string> deviceIDInEffect() const { return deviceIDKey ? deviceIDKey : deviceID; }

    // The store number in effect: the bootstrapped store's, else "storeNumber".
    std::optional<std::string> storeNumberInEffect() const
    {
        return bootstrappedStoreNumber ? bootstrappedStoreNumber : storeNumber;
    }
};

// Read on the main thread, where the session lives: at once there, else waiting for the main
// queue. Empty once the session is gone.
SessionSnapshot takeSessionSnapshot(const std::weak_ptr<Session>& session);

} // namespace vitrane::app
