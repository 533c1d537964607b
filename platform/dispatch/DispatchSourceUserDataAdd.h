#pragma once

#include <cstdint>
#include <memory>

#include "platform/dispatch/Block.h"

namespace platform {

class DispatchQueue;
namespace detail {
struct UserDataAddImpl;
}

// Coalesces signals: every add() sums into a pending value, and the event handler
// runs once on the target queue for all additions made before it started. A
// source starts inactive: set the handler, then resume() (or activate()).
class DispatchSourceUserDataAdd {
public:
    explicit DispatchSourceUserDataAdd(const DispatchQueue& queue);

    void setEventHandler(Block handler) const;
    void setCancelHandler(Block handler) const;
    void add(std::uint64_t value) const;
    // The summed value delivered to the running event handler.
    std::uint64_t data() const;

    void activate() const;
    void resume() const;
    void suspend() const;
    // No handler run starts after cancel; the cancel handler runs on the queue.
    void cancel() const;
    bool isCancelled() const;

private:
    std::shared_ptr<detail::UserDataAddImpl> impl_;
};

} // namespace platform
