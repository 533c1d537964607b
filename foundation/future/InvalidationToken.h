#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "foundation/future/Possible.h"

namespace foundation {

// Something whose work can be called off.
class Invalidatable {
public:
    virtual ~Invalidatable() = default;
    virtual bool isValid() const = 0;
    // Calls off the work once; later calls change nothing.
    virtual void invalidate() const = 0;
    // Runs the callback at invalidation, or at once (on this thread) when already invalid.
    virtual void onInvalidation(std::function<void()> callback) const = 0;
};

// Lets a caller call off work that has not produced its value yet. A handle:
// copies are the same token. Dropping a token neither invalidates it nor runs
// its callbacks.
class InvalidationToken final : public Invalidatable {
public:
    InvalidationToken();

    bool isValid() const override;
    // Callbacks run after the token's lock is released, in registration order,
    // on the invalidating thread.
    void invalidate() const override;
    void onInvalidation(std::function<void()> callback) const override;

    // Wraps work that looks at the token itself while it runs: the wrapper
    // returns cancelled without calling the work when the token is already
    // invalid, otherwise whatever the work returns.
    template <typename F> auto validatingWithToken(F work) const
    {
        using R = std::invoke_result_t<F&, const Invalidatable&>;
        static_assert(Possibly<R>, "work given the token must return a Possible");
        return [token = *this, work = std::move(work)]() mutable -> R {
            if (!token.isValid()) {
                return R();
            }
            return work(static_cast<const Invalidatable&>(token));
        };
    }

    // Wraps plain work: cancelled when the token is invalid before the work
    // starts or becomes invalid while it runs (the result is then dropped).
    template <typename F> auto validating(F work) const
    {
        using T = std::invoke_result_t<F&>;
        return [token = *this, work = std::move(work)]() mutable -> Possible<T> {
            if (!token.isValid()) {
                return Possible<T>();
            }
            T result = work();
            if (!token.isValid()) {
                return Possible<T>();
            }
            return Possible<T>(std::move(result));
        };
    }

    bool operator==(const InvalidationToken& other) const { return state_ == other.state_; }

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace foundation
