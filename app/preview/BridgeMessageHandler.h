#pragma once

namespace vitrane::core {
struct BridgeMessage;
}

namespace vitrane::app {

class Lifecycle;

// Acts on the messages a content builder sends through its mailbox: packages to show, runtime
// preview settings, temporary preview items, idle-timer touches and the simulator's state. Bad
// payloads are reported as "Message error: " events, never thrown. Keeps no state; one shared
// instance for the process. Main queue only.
class BridgeMessageHandler {
public:
    static BridgeMessageHandler& shared();

    void handleBridgeMessage(Lifecycle& lifecycle, const core::BridgeMessage& message) const;

private:
    BridgeMessageHandler() = default;
};

} // namespace vitrane::app
