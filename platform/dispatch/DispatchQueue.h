#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/dispatch/Block.h"
#include "platform/dispatch/DispatchTime.h"

namespace platform {

class DispatchGroup;
namespace detail {
class QueueImpl;
}

// A queue of blocks: the main queue (GLib's default main context), serial queues
// and concurrent queues (running on a shared thread pool). A DispatchQueue is a
// handle: copies refer to the same queue, which lives while a handle or queued
// work refers to it.
class DispatchQueue {
public:
    enum class Kind { serial, concurrent };

    struct Attributes {
        Kind kind = Kind::serial;
        QoS qos = QoS::defaultClass;
        bool initiallyInactive = false;
    };

    static DispatchQueue main();
    // The process-wide concurrent queue of a QoS class (all classes share one pool).
    static DispatchQueue global(QoS qos = QoS::defaultClass);

    static DispatchQueue serial(std::string label, QoS qos = QoS::defaultClass);
    static DispatchQueue concurrent(std::string label, QoS qos = QoS::defaultClass);
    static DispatchQueue make(std::string label, Attributes attributes);
    // The queue of the design's initialiser: kind, QoS, label, initially inactive.
    static DispatchQueue make(Kind kind, QoS qos, std::string label, bool initiallyInactive);

    const std::string& label() const;
    Kind kind() const;
    bool isMain() const;

    void async(Block block) const;
    void async(const DispatchGroup& group, Block block) const;
    void asyncAfter(DispatchTime deadline, Block block) const;
    void asyncAfter(double seconds, Block block) const;
    void barrierAsync(Block block) const;

    // Runs the block on this queue and returns after it ran. Syncing onto a
    // serial queue from a block of that same queue would deadlock: debug builds
    // stop the program with a message instead of hanging.
    void sync(const Block& block) const;
    void barrierSync(const Block& block) const;

    template <typename F> auto syncResult(F&& f) const -> std::invoke_result_t<F&>
    {
        return runReturning(std::forward<F>(f), false);
    }
    template <typename F> auto barrierSyncResult(F&& f) const -> std::invoke_result_t<F&>
    {
        return runReturning(std::forward<F>(f), true);
    }

    // Calls block(i) for every i in [0, iterations), in parallel; returns when all finished.
    static void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& block);

    void activate() const;
    void suspend() const;
    void resume() const;

    // True when the calling thread is running a block of this queue (for the
    // main queue: when it is the main thread).
    bool isCurrent() const;
    static bool isMainThread();

    bool operator==(const DispatchQueue& other) const { return impl_ == other.impl_; }

    const std::shared_ptr<detail::QueueImpl>& impl() const { return impl_; }

private:
    explicit DispatchQueue(std::shared_ptr<detail::QueueImpl> impl)
        : impl_(std::move(impl))
    {
    }

    template <typename F> auto runReturning(F&& f, bool barrier) const -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            barrier ? barrierSync(f) : sync(f);
        } else {
            std::optional<R> result;
            Block block = [&] { result.emplace(f()); };
            barrier ? barrierSync(block) : sync(block);
            return std::move(*result);
        }
    }

    std::shared_ptr<detail::QueueImpl> impl_;
};

} // namespace platform
