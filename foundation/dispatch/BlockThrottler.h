#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSourceUserDataAdd.h"

namespace foundation {

// Coalesces rapid changes of a value: every write signals a coalescing source,
// and each handler run calls every callback with the value current at that
// moment. A burst of writes yields one run; a write during a run yields one
// more run after it.
//
// The value and the callback list sit behind a short lock, never behind the
// queue the callbacks run on: a write that had to wait for the queue would wait
// for the previous notification, and every write would notify on its own.
// Callbacks run on the throttler's own serial queue, one run at a time.
template <typename T> class BlockThrottler {
public:
    using Callback = std::function<void(const T&)>;

    explicit BlockThrottler(T value)
        : state_(std::make_shared<State>(std::move(value)))
        , source_(state_->queue)
    {
        source_.setEventHandler([weak = std::weak_ptr<State>(state_)] {
            if (auto state = weak.lock()) {
                state->fireBlocks();
            }
        });
        source_.resume();
    }

    ~BlockThrottler() { source_.cancel(); }

    BlockThrottler(const BlockThrottler&) = delete;
    BlockThrottler& operator=(const BlockThrottler&) = delete;

    T value() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }

    void setValue(T value)
    {
        {
            std::lock_guard lock(state_->mutex);
            // The old value ends up in `value` and is destroyed outside the lock.
            std::swap(state_->value, value);
        }
        source_.add(1);
    }

    // Reads the value, lets the caller change the copy, writes it back.
    template <typename F> void modifyValue(F&& change)
    {
        T copy = value();
        std::forward<F>(change)(copy);
        setValue(std::move(copy));
    }

    // The callback is called from the next run on.
    void addBlock(Callback callback)
    {
        std::lock_guard lock(state_->mutex);
        state_->blocks.push_back(std::make_shared<const Callback>(std::move(callback)));
    }

    // What the source's handler runs: every callback, in order, with the value.
    // Waits for the throttler's queue, so a callback must not call it.
    void fireBlocks()
    {
        state_->queue.sync([&] { state_->fireBlocks(); });
    }

private:
    struct State {
        explicit State(T v)
            : queue(platform::DispatchQueue::serial("BlockThrottler queue"))
            , value(std::move(v))
        {
        }

        // Runs on the queue. Works on copies taken under the lock, so callbacks
        // may read or write the value and add callbacks.
        void fireBlocks()
        {
            std::vector<std::shared_ptr<const Callback>> callbacks;
            std::optional<T> current;
            {
                std::lock_guard lock(mutex);
                if (blocks.empty()) {
                    return;
                }
                callbacks = blocks;
                current.emplace(value);
            }
            for (const auto& block : callbacks) {
                (*block)(*current);
            }
        }

        platform::DispatchQueue queue;
        std::mutex mutex;
        // Shared so a run copies pointers, not the callbacks' captures.
        std::vector<std::shared_ptr<const Callback>> blocks;
        T value;
    };

    std::shared_ptr<State> state_;
    platform::DispatchSourceUserDataAdd source_;
};

} // namespace foundation
