#pragma once

namespace vitrane::app {

// What the lifecycle asks of the push manager that keeps the device's content current (one of
// two kinds, chosen once by the store's persistence setting).
class BasePushManager {
public:
    virtual ~BasePushManager() = default;

    // Asks the server which content changed and records the changes as pending updates.
    virtual void verifyContentStatus() = 0;
    // Sends the push token to the server when there is one.
    virtual void sendPushToken() = 0;
    // The end of every package swap. `swapped` says whether the new package is in place: after a
    // failed swap the manager undoes what it prepared for the new package instead of treating it
    // as applied.
    virtual void packageFlipDidFinish(bool swapped) = 0;
};

} // namespace vitrane::app
