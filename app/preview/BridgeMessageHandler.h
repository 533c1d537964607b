#pragma once

#include <memory>

#include "app/ports/LifecyclePorts.h"

namespace vitrane::core {
struct BridgeMessage;
}

namespace vitrane::app {

class Lifecycle;

// Acts on the messages a content builder sends through its mailbox: packages to show, runtime
// preview settings, temporary preview items, idle-timer touches and the simulator's state. Bad
// payloads are reported as "Message error: " events, never thrown. Keeps no state; one shared
// instance for the process. Main queue only.
class BridgeMessageHandler final : public LifecycleBridgeMessages {
public:
    static BridgeMessageHandler& shared();
    // The shared instance as the lifecycle's handler of bridge messages.
    static std::shared_ptr<const LifecycleBridgeMessages> port();

    void handleBridgeMessage(Lifecycle& lifecycle, const core::BridgeMessage& message) const override;

private:
    BridgeMessageHandler() = default;
};

} // namespace vitrane::app
