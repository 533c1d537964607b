#pragma once

#include <functional>
#include <memory>

namespace vitrane::core {
class NetworkRequestManager;
class SimulatorBridge;
} // namespace vitrane::core

namespace vitrane::app {

class BasePushManager;
class Configuration;
class DeviceMode;
class LifecycleContentController;
class LifecycleRootView;
class LifecycleWebContent;
class Session;

// The running lifecycle as the stages below it see it: the device's mode, the managers it made and
// the few operations they ask of it. The lifecycle is the one implementation; what it holds stays
// its own (no caller writes a member), and everything here is used on the main thread.
class LifecycleContext {
public:
    virtual ~LifecycleContext() = default;

    // The owner of the device's mode; others observe it and change it by its transitions.
    virtual DeviceMode& mode() const = 0;

    // Null for a lifecycle without a configuration (tests of the sequences).
    virtual const std::shared_ptr<Configuration>& configuration() const = 0;
    virtual const std::shared_ptr<Session>& session() const = 0;
    virtual const std::shared_ptr<vitrane::core::NetworkRequestManager>& networkManager() const = 0;
    virtual const std::shared_ptr<LifecycleContentController>& contentController() const = 0;
    virtual const std::shared_ptr<LifecycleRootView>& rootViewController() const = 0;
    virtual const std::shared_ptr<LifecycleWebContent>& signKitManager() const = 0;
    // The builder's mailbox while one is open; analytics records are copied to it.
    virtual const std::shared_ptr<vitrane::core::SimulatorBridge>& simulatorBridge() const = 0;
    // Made at the first read by the push-manager choice, then kept.
    virtual std::shared_ptr<BasePushManager> pushManager() = 0;

    // Applies what waited for an idle moment: a prepared package (only the swap), else new prices
    // (one refresh). The completion runs once on the main queue.
    virtual void applyPendingContent(std::function<void()> completion) = 0;
    // The builder's simulator became active or inactive.
    virtual void simulatorStatusChanged(bool isActive) = 0;

    // This context held weakly, for work that may outlive it.
    virtual std::weak_ptr<LifecycleContext> weakContext() = 0;
};

} // namespace vitrane::app
