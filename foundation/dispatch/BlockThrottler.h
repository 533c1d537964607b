#pragma once

#include <functional>
#include <memory>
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
// Callbacks run on the throttler's own serial queue and must not touch the same
// throttler (value, addBlock): that would wait for the queue they occupy. Debug
// builds stop the program with a message when they do.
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
        return state_->queue.syncResult([&] { return state_->value; });
    }

    void setValue(T value)
    {
        state_->queue.sync([&] { state_->value = std::move(value); });
        source_.add(1);
    }

    // Reads the value, lets the caller change the copy, writes it back.
    template <typename F> void modifyValue(F&& change)
    {
        T copy = value();
        std::forward<F>(change)(copy);
        setValue(std::move(copy));
    }

    void addBlock(Callback callback)
    {
        state_->queue.sync([&] { state_->blocks.push_back(std::move(callback)); });
    }

    // What the source's handler runs: every callback, in order, with the value.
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

        void fireBlocks()
        {
            for (const auto& block : blocks) {
                block(value);
            }
        }

        platform::DispatchQueue queue;
        std::vector<Callback> blocks;
        T value;
    };

    std::shared_ptr<State> state_;
    platform::DispatchSourceUserDataAdd source_;
};

} // namespace foundation
