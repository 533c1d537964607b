#pragma once

// Network paths a test pushes into the reachability monitor: each monitor the factory makes
// reports to this object, and a pushed path is delivered on the monitor's queue as the system
// would deliver it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>

#include "foundation/network/NetworkMonitor.h"
#include "platform/dispatch/DispatchQueue.h"

namespace testsupport {

struct ScriptedPaths {
    struct Monitor final : foundation::network::PathMonitor {
        explicit Monitor(ScriptedPaths& owner)
            : owner(owner)
        {
        }
        void start(platform::DispatchQueue queue, UpdateHandler handler) override
        {
            const std::lock_guard lock(owner.mutex);
            owner.queue.emplace(std::move(queue));
            owner.handler = std::move(handler);
        }
        void cancel() override
        {
            const std::lock_guard lock(owner.mutex);
            owner.handler = nullptr;
            ++owner.cancels;
        }
        foundation::network::NetworkPath currentPath() const override { return {}; }
        ScriptedPaths& owner;
    };

    foundation::network::NetworkMonitor::PathMonitorFactory factory()
    {
        return [this] { return std::make_unique<Monitor>(*this); };
    }
    // Delivers the path on the monitor's queue and waits until it ran.
    void push(foundation::network::NetworkPath::Status status)
    {
        std::optional<platform::DispatchQueue> target;
        foundation::network::PathMonitor::UpdateHandler update;
        {
            const std::lock_guard lock(mutex);
            target = queue;
            update = handler;
        }
        ASSERT_TRUE(target);
        target->sync([&] {
            if (update)
                update(foundation::network::NetworkPath{status, {"eth0"}});
        });
    }

    std::mutex mutex;
    std::optional<platform::DispatchQueue> queue;
    foundation::network::PathMonitor::UpdateHandler handler;
    int cancels = 0;
};

} // namespace testsupport
