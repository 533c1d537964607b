#pragma once

#include <atomic>

#include "platform/reactive/Cancellable.h"

namespace foundation::network {

// The handle every request returns.
class Cancellable : public platform::Cancellable {
public:
    virtual bool isCancelled() const = 0;
};

// The handle of a request without an operation behind it (stubbed, held or never built): it
// only records that it was cancelled.
class CancellableWrapper final : public Cancellable {
public:
    bool isCancelled() const override { return cancelled_.load(); }
    void cancel() override { cancelled_.store(true); }

private:
    std::atomic<bool> cancelled_{false};
};

} // namespace foundation::network
